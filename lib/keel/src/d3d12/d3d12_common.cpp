#include "d3d12_common.hpp"

#include <cstdio>

namespace keel {

void reportD3D12Failure(const char* call, HRESULT result) {
    std::fprintf(stderr, "%s failed with error code 0x%lX.\n", call, static_cast<unsigned long>(result));
}

void reportHeapExhausted() {
    std::fprintf(stderr, "Allocator was unable to find free space for the set.");
}

namespace {

// Indexed by RenderFormat; the DXGI list in the same order with its gaps closed.
constexpr uint16_t dxgiFormats[75] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,  // UNDEFINED .. R32G32_SINT
    27, 28, 30, 31, 32,                                                          // R8G8B8A8
    87,                                                                          // B8G8R8A8_UNORM
    33, 34, 35, 36, 37, 38,                                                      // R16G16
    39, 40, 19, 41, 42, 43,                                                      // R32, D32, D32S8, R32
    48, 49, 50, 51, 52,                                                          // R8G8
    53, 54, 55, 56, 57, 58, 59,                                                  // R16, D16
    60, 61, 62, 63, 64,                                                          // R8
    70, 71, 72, 73, 74, 75, 76, 77, 78,                                          // BC1 .. BC3
    79, 80, 81, 82, 83, 84,                                                      // BC4, BC5
    94, 95, 96, 97, 98, 99,                                                      // BC6H, BC7
};

} // namespace

DXGI_FORMAT dxgiFormatOf(RenderFormat format) {
    const uint32_t index = uint32_t(format);
    return index < 75 ? DXGI_FORMAT(dxgiFormats[index]) : DXGI_FORMAT(0xFFFFFFFFu);
}

DXGI_FORMAT dxgiViewFormatOf(RenderFormat format) {
    const DXGI_FORMAT dxgi = dxgiFormatOf(format);
    if (dxgi == DXGI_FORMAT_D32_FLOAT) return DXGI_FORMAT_R32_FLOAT;
    if (dxgi == DXGI_FORMAT_R32G8X24_TYPELESS) return DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
    return dxgi;
}

DXGI_FORMAT dxgiDepthFormatOf(RenderFormat format) {
    const DXGI_FORMAT dxgi = dxgiFormatOf(format);
    return dxgi == DXGI_FORMAT_R32G8X24_TYPELESS ? DXGI_FORMAT_D32_FLOAT_S8X24_UINT : dxgi;
}

std::wstring toWide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    }
    return wide;
}

std::string toUtf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string utf8(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(size_t(length - 1));  // the terminator
    return utf8;
}

void setObjectName(ID3D12Object* object, const std::string& name) {
    if (object != nullptr) {
        object->SetName(toWide(name).c_str());
    }
}

} // namespace keel
