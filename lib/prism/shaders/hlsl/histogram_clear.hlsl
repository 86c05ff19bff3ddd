// Empties the 64-bin luminance histogram.
RWByteAddressBuffer LuminanceHistogram : register(u0);

[numthreads(8, 8, 1)]
void CSMain(uint index : SV_GroupIndex) {
    LuminanceHistogram.Store(index * 4, 0u);
}
