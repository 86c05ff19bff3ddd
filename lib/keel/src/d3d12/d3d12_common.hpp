#pragma once
// Shared helpers of the Direct3D 12 back end: the one-line report of a failed call, the format
// table, string conversions and the per-thread scratch arrays. Windows only.
// The SDK headers need the RPC declarations first; interface ids come from dxguids.
#include <rpc.h>
#include <rpcndr.h>
#include <d3d12.h>
#include <dxgi1_6.h>
#include <dxguids.h>

#include <cstdint>
#include <string>
#include <vector>

#include "keel/render_enums.hpp"

namespace keel {

// "<call> failed with error code 0x%lX." on standard error.
void reportD3D12Failure(const char* call, HRESULT result);

// Printed when a descriptor heap has no run long enough (no line end, as the callers expect).
void reportHeapExhausted();

// Per-thread scratch array, cleared on every use: several threads record and create at once.
template <typename T, int Tag = 0>
std::vector<T>& scratch() {
    thread_local std::vector<T> list;
    list.clear();
    return list;
}

// RenderFormat to DXGI; values outside 0..74 give 0xFFFFFFFF so that Direct3D rejects them.
DXGI_FORMAT dxgiFormatOf(RenderFormat format);
// The format a shader view reads: D32 as R32 float, R32G8X24 typeless as R32 float X8X24.
DXGI_FORMAT dxgiViewFormatOf(RenderFormat format);
// The format of depth-stencil views and pipeline depth targets: R32G8X24 typeless as D32 S8X24.
DXGI_FORMAT dxgiDepthFormatOf(RenderFormat format);

std::wstring toWide(const std::string& text);
std::string toUtf8(const wchar_t* text);

// UTF-8 debug name on any Direct3D 12 object; nothing for a null object.
void setObjectName(ID3D12Object* object, const std::string& name);

template <typename T>
void releaseCom(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace keel
