// The compute shader of the Direct3D 12 dispatch test; fill_buffer_dxbc.py holds its bytecode.
RWBuffer<uint> output : register(u0);
cbuffer Constants : register(b0) {
    uint count;
    uint base;
};

[numthreads(64, 1, 1)]
void main(uint3 id : SV_DispatchThreadID) {
    if (id.x < count) {
        output[id.x] = id.x * 3 + base;
    }
}
