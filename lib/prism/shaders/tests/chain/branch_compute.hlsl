// Writes which arm of a branch on a specialisation constant ran.
[[vk::constant_id(0)]] const uint gChoice = 0;

RWStructuredBuffer<uint> gOutput : register(u0);

[numthreads(1, 1, 1)]
void CSMain() {
    if (gChoice * 2u == 6u) {
        gOutput[0] = 111u;
    } else {
        gOutput[0] = 222u;
    }
}
