// An empty dispatch: the renderer's idle thread keeps the GPU awake with it.
[numthreads(1, 1, 1)]
void CSMain() {}
