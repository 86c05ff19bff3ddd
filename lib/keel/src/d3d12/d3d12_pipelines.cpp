// Root signatures of pipeline layouts, and compute and graphics pipeline states.
//
// Root parameter order, which the command list and shader binding tables rely on: push-constant
// ranges first, then per descriptor set its view table and its sampler table (each only when the
// set has such ranges), then root descriptors.
#include <cstdio>

#include "d3d12_backend.hpp"
#include "d3d12_rules.hpp"

namespace keel {

namespace {

D3D12_DESCRIPTOR_RANGE_TYPE rangeTypeOf(RenderDescriptorRangeType type) {
    switch (type) {
    case RenderDescriptorRangeType::SAMPLER: return D3D12_DESCRIPTOR_RANGE_TYPE_SAMPLER;
    case RenderDescriptorRangeType::CONSTANT_BUFFER: return D3D12_DESCRIPTOR_RANGE_TYPE_CBV;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER: return D3D12_DESCRIPTOR_RANGE_TYPE_UAV;
    default: return D3D12_DESCRIPTOR_RANGE_TYPE_SRV;
    }
}

D3D12_SHADER_VISIBILITY visibilityOf(RenderShaderVisibility visibility) {
    switch (visibility) {
    case RenderShaderVisibility::VERTEX: return D3D12_SHADER_VISIBILITY_VERTEX;
    case RenderShaderVisibility::GEOMETRY: return D3D12_SHADER_VISIBILITY_GEOMETRY;
    case RenderShaderVisibility::PIXEL: return D3D12_SHADER_VISIBILITY_PIXEL;
    default: return D3D12_SHADER_VISIBILITY_ALL;
    }
}

D3D12_BLEND blendOf(RenderBlend blend) {
    const uint32_t value = uint32_t(blend);
    // RenderBlend ONE .. INV_SRC1_ALPHA follow D3D12_BLEND ONE .. INV_SRC1_ALPHA without its gaps.
    static constexpr D3D12_BLEND table[16] = {
        D3D12_BLEND_ONE, D3D12_BLEND_SRC_COLOR, D3D12_BLEND_INV_SRC_COLOR, D3D12_BLEND_SRC_ALPHA,
        D3D12_BLEND_INV_SRC_ALPHA, D3D12_BLEND_DEST_ALPHA, D3D12_BLEND_INV_DEST_ALPHA, D3D12_BLEND_DEST_COLOR,
        D3D12_BLEND_INV_DEST_COLOR, D3D12_BLEND_SRC_ALPHA_SAT, D3D12_BLEND_BLEND_FACTOR, D3D12_BLEND_INV_BLEND_FACTOR,
        D3D12_BLEND_SRC1_COLOR, D3D12_BLEND_INV_SRC1_COLOR, D3D12_BLEND_SRC1_ALPHA, D3D12_BLEND_INV_SRC1_ALPHA,
    };
    return value >= 2 && value <= 17 ? table[value - 2] : D3D12_BLEND_ZERO;
}

D3D12_BLEND_OP blendOpOf(RenderBlendOperation op) {
    const uint32_t value = uint32_t(op);
    return value >= 2 && value <= 5 ? D3D12_BLEND_OP(value) : D3D12_BLEND_OP_ADD;
}

D3D12_COMPARISON_FUNC comparisonOf(RenderComparisonFunction function) {
    const uint32_t value = uint32_t(function);
    return value >= 2 && value <= 8 ? D3D12_COMPARISON_FUNC(value) : D3D12_COMPARISON_FUNC_NEVER;
}

D3D12_STENCIL_OP stencilOpOf(RenderStencilOp op) {
    const uint32_t value = uint32_t(op);
    return value >= 2 && value <= 8 ? D3D12_STENCIL_OP(value) : D3D12_STENCIL_OP_KEEP;
}

D3D12_DEPTH_STENCILOP_DESC stencilFaceOf(const RenderStencilFaceDesc& face) {
    return {stencilOpOf(face.failOp), stencilOpOf(face.depthFailOp), stencilOpOf(face.passOp),
            comparisonOf(face.compareFunction)};
}

} // namespace

// ---- Pipeline layouts --------------------------------------------------------------------

D3D12PipelineLayout::D3D12PipelineLayout(D3D12Device* device, const RenderPipelineLayoutDesc& desc) : device(device) {
    auto& parameters = scratch<D3D12_ROOT_PARAMETER, 0>();
    auto& staticSamplers = scratch<D3D12_STATIC_SAMPLER_DESC, 0>();
    auto& viewRanges = scratch<D3D12_DESCRIPTOR_RANGE, 0>();
    auto& samplerRanges = scratch<D3D12_DESCRIPTOR_RANGE, 1>();

    for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
        const RenderPushConstantRange& range = desc.pushConstantRanges[i];
        D3D12_ROOT_PARAMETER parameter{};
        parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_32BIT_CONSTANTS;
        parameter.Constants = {range.binding, range.set, d3d12::dwordsOf(range.size)};
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        parameters.push_back(parameter);
        pushConstantRanges.push_back(range);
    }

    // The tables point into these arrays, so size them before any range is added.
    size_t viewRangeCount = 0, samplerRangeCount = 0;
    for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDesc& set = desc.descriptorSetDescs[s];
        for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
            const RenderDescriptorRange& range = set.descriptorRanges[r];
            if (range.immutableSampler != nullptr) continue;
            (range.type == RenderDescriptorRangeType::SAMPLER ? samplerRangeCount : viewRangeCount)++;
        }
    }
    viewRanges.reserve(viewRangeCount);
    samplerRanges.reserve(samplerRangeCount);

    setCount = desc.descriptorSetDescsCount;
    for (uint32_t s = 0; s < desc.descriptorSetDescsCount; s++) {
        const RenderDescriptorSetDesc& set = desc.descriptorSetDescs[s];
        const size_t viewStart = viewRanges.size(), samplerStart = samplerRanges.size();
        uint32_t viewOffset = 0, samplerOffset = 0;
        for (uint32_t r = 0; r < set.descriptorRangesCount; r++) {
            const RenderDescriptorRange& range = set.descriptorRanges[r];
            if (range.immutableSampler != nullptr) {
                for (uint32_t k = 0; k < range.count; k++) {
                    const auto* sampler = static_cast<const D3D12Sampler*>(range.immutableSampler[k]);
                    const D3D12_SAMPLER_DESC& samplerDesc = sampler->samplerDesc;
                    D3D12_STATIC_SAMPLER_DESC staticSampler{};
                    staticSampler.Filter = samplerDesc.Filter;
                    staticSampler.AddressU = samplerDesc.AddressU;
                    staticSampler.AddressV = samplerDesc.AddressV;
                    staticSampler.AddressW = samplerDesc.AddressW;
                    staticSampler.MipLODBias = samplerDesc.MipLODBias;
                    staticSampler.MaxAnisotropy = samplerDesc.MaxAnisotropy;
                    staticSampler.ComparisonFunc = samplerDesc.ComparisonFunc;
                    staticSampler.MinLOD = samplerDesc.MinLOD;
                    staticSampler.MaxLOD = samplerDesc.MaxLOD;
                    staticSampler.BorderColor =
                        sampler->borderColor == RenderBorderColor::OPAQUE_WHITE ? D3D12_STATIC_BORDER_COLOR_OPAQUE_WHITE
                        : sampler->borderColor == RenderBorderColor::OPAQUE_BLACK
                            ? D3D12_STATIC_BORDER_COLOR_OPAQUE_BLACK
                            : D3D12_STATIC_BORDER_COLOR_TRANSPARENT_BLACK;
                    staticSampler.ShaderRegister = range.binding + k;
                    staticSampler.RegisterSpace = s;
                    staticSampler.ShaderVisibility = visibilityOf(sampler->shaderVisibility);
                    staticSamplers.push_back(staticSampler);
                }
                continue;
            }
            const bool samplerRange = range.type == RenderDescriptorRangeType::SAMPLER;
            const bool boundless = set.lastRangeIsBoundless && r + 1 == set.descriptorRangesCount;
            uint32_t& offset = samplerRange ? samplerOffset : viewOffset;
            D3D12_DESCRIPTOR_RANGE d3dRange{};
            d3dRange.RangeType = rangeTypeOf(range.type);
            d3dRange.NumDescriptors = boundless ? UINT_MAX : range.count;
            d3dRange.BaseShaderRegister = range.binding;
            d3dRange.RegisterSpace = s;
            d3dRange.OffsetInDescriptorsFromTableStart = offset;
            offset += range.count;
            (samplerRange ? samplerRanges : viewRanges).push_back(d3dRange);
        }
        auto addTable = [&](std::vector<D3D12_DESCRIPTOR_RANGE>& ranges, size_t start) {
            D3D12_ROOT_PARAMETER parameter{};
            parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE;
            parameter.DescriptorTable = {UINT(ranges.size() - start), ranges.data() + start};
            parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
            parameters.push_back(parameter);
        };
        setViewRootIndices.push_back(uint32_t(parameters.size()));
        if (viewRanges.size() > viewStart) addTable(viewRanges, viewStart);
        setSamplerRootIndices.push_back(uint32_t(parameters.size()));
        if (samplerRanges.size() > samplerStart) addTable(samplerRanges, samplerStart);
    }

    for (uint32_t i = 0; i < desc.rootDescriptorDescsCount; i++) {
        const RenderRootDescriptorDesc& root = desc.rootDescriptorDescs[i];
        rootDescriptorRootIndices.push_back(uint32_t(parameters.size()));
        rootDescriptorTypes.push_back(root.type);
        D3D12_ROOT_PARAMETER parameter{};
        switch (root.type) {
        case RenderRootDescriptorType::CONSTANT_BUFFER: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_CBV; break;
        case RenderRootDescriptorType::SHADER_RESOURCE: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_SRV; break;
        case RenderRootDescriptorType::UNORDERED_ACCESS: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_UAV; break;
        default: parameter.ParameterType = D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE; break;
        }
        if (parameter.ParameterType != D3D12_ROOT_PARAMETER_TYPE_DESCRIPTOR_TABLE) {
            parameter.Descriptor = {root.shaderRegister, root.registerSpace};
        }
        parameter.ShaderVisibility = D3D12_SHADER_VISIBILITY_ALL;
        parameters.push_back(parameter);
    }
    rootCount = uint32_t(parameters.size());

    D3D12_ROOT_SIGNATURE_DESC rootDesc{};
    rootDesc.NumParameters = UINT(parameters.size());
    rootDesc.pParameters = parameters.empty() ? nullptr : parameters.data();
    rootDesc.NumStaticSamplers = UINT(staticSamplers.size());
    rootDesc.pStaticSamplers = staticSamplers.empty() ? nullptr : staticSamplers.data();
    if (desc.isLocal) rootDesc.Flags |= D3D12_ROOT_SIGNATURE_FLAG_LOCAL_ROOT_SIGNATURE;
    if (desc.allowInputLayout) rootDesc.Flags |= D3D12_ROOT_SIGNATURE_FLAG_ALLOW_INPUT_ASSEMBLER_INPUT_LAYOUT;

    ID3DBlob* signature = nullptr;
    ID3DBlob* errors = nullptr;
    HRESULT result = D3D12SerializeRootSignature(&rootDesc, D3D_ROOT_SIGNATURE_VERSION_1, &signature, &errors);
    if (FAILED(result)) {
        std::fprintf(stderr, "%s\n", errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        releaseCom(errors);
        releaseCom(signature);
        return;
    }
    releaseCom(errors);
    result = device->d3d->CreateRootSignature(0, signature->GetBufferPointer(), signature->GetBufferSize(),
                                              IID_PPV_ARGS(&rootSignature));
    signature->Release();
    if (FAILED(result)) {
        reportD3D12Failure("CreateRootSignature", result);
        rootSignature = nullptr;
    }
}

D3D12PipelineLayout::~D3D12PipelineLayout() { releaseCom(rootSignature); }

std::unique_ptr<RenderPipelineLayout> D3D12Device::createPipelineLayout(const RenderPipelineLayoutDesc& desc) {
    return std::make_unique<D3D12PipelineLayout>(this, desc);
}

// ---- Compute and graphics pipelines ------------------------------------------------------

static ID3D12RootSignature* rootSignatureOf(const RenderPipelineLayout* layout) {
    return layout != nullptr ? static_cast<const D3D12PipelineLayout*>(layout)->rootSignature : nullptr;
}

D3D12ComputePipeline::D3D12ComputePipeline(D3D12Device* device, const RenderComputePipelineDesc& desc)
    : D3D12Pipeline(device, Type::Compute) {
    if (desc.computeShader == nullptr) {
        return;
    }
    D3D12_COMPUTE_PIPELINE_STATE_DESC stateDesc{};
    stateDesc.pRootSignature = rootSignatureOf(desc.pipelineLayout);
    stateDesc.CS = static_cast<const D3D12Shader*>(desc.computeShader)->bytecode();
    if (FAILED(device->d3d->CreateComputePipelineState(&stateDesc, IID_PPV_ARGS(&state)))) {
        state = nullptr;
    }
}

D3D12ComputePipeline::~D3D12ComputePipeline() { releaseCom(state); }

D3D12GraphicsPipeline::D3D12GraphicsPipeline(D3D12Device* device, const RenderGraphicsPipelineDesc& desc)
    : D3D12Pipeline(device, Type::Graphics) {
    const uint32_t topologyValue = uint32_t(desc.primitiveTopology);
    topology = topologyValue >= 1 && topologyValue <= 5 ? D3D12_PRIMITIVE_TOPOLOGY(topologyValue)
                                                        : D3D_PRIMITIVE_TOPOLOGY_UNDEFINED;

    D3D12_GRAPHICS_PIPELINE_STATE_DESC stateDesc{};
    stateDesc.pRootSignature = rootSignatureOf(desc.pipelineLayout);
    if (desc.vertexShader != nullptr) stateDesc.VS = static_cast<const D3D12Shader*>(desc.vertexShader)->bytecode();
    if (desc.geometryShader != nullptr) stateDesc.GS = static_cast<const D3D12Shader*>(desc.geometryShader)->bytecode();
    if (desc.pixelShader != nullptr) stateDesc.PS = static_cast<const D3D12Shader*>(desc.pixelShader)->bytecode();
    stateDesc.SampleMask = UINT_MAX;
    stateDesc.SampleDesc = {desc.multisampling.sampleCount, 0};

    switch (desc.primitiveTopology) {
    case RenderPrimitiveTopology::POINT_LIST: stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_POINT; break;
    case RenderPrimitiveTopology::LINE_LIST:
    case RenderPrimitiveTopology::LINE_STRIP: stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_LINE; break;
    case RenderPrimitiveTopology::TRIANGLE_LIST:
    case RenderPrimitiveTopology::TRIANGLE_STRIP:
    case RenderPrimitiveTopology::TRIANGLE_FAN:
        stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_TRIANGLE;
        break;
    default: stateDesc.PrimitiveTopologyType = D3D12_PRIMITIVE_TOPOLOGY_TYPE_UNDEFINED; break;
    }
    if (desc.primitiveTopology == RenderPrimitiveTopology::LINE_STRIP ||
        desc.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_STRIP) {
        stateDesc.IBStripCutValue = D3D12_INDEX_BUFFER_STRIP_CUT_VALUE_0xFFFF;
    }

    const uint32_t cull = uint32_t(desc.cullMode);
    if (cull < 1 || cull > 3) {
        return;  // no rasterizer state for an unknown cull mode: the pipeline stays without state
    }
    D3D12_RASTERIZER_DESC& raster = stateDesc.RasterizerState;
    raster.FillMode = D3D12_FILL_MODE_SOLID;
    raster.CullMode = D3D12_CULL_MODE(cull);
    raster.FrontCounterClockwise = desc.frontFace == RenderFrontFace::COUNTER_CLOCKWISE;
    raster.DepthBias = desc.depthBias;
    raster.DepthBiasClamp = desc.depthBiasClamp;
    raster.SlopeScaledDepthBias = desc.slopeScaledDepthBias;
    raster.DepthClipEnable = desc.depthClipEnabled;

    D3D12_DEPTH_STENCIL_DESC& depth = stateDesc.DepthStencilState;
    depth.DepthEnable = desc.depthEnabled;
    depth.DepthWriteMask = desc.depthWriteEnabled ? D3D12_DEPTH_WRITE_MASK_ALL : D3D12_DEPTH_WRITE_MASK_ZERO;
    depth.DepthFunc = comparisonOf(desc.depthFunction);
    depth.StencilEnable = desc.stencilEnabled;
    depth.StencilReadMask = UINT8(desc.stencilReadMask);
    depth.StencilWriteMask = UINT8(desc.stencilWriteMask);
    depth.FrontFace = stencilFaceOf(desc.stencilFrontFace);
    depth.BackFace = stencilFaceOf(desc.stencilBackFace);

    stateDesc.BlendState.AlphaToCoverageEnable = desc.alphaToCoverageEnabled;
    const uint32_t targetCount = desc.renderTargetCount < 8 ? desc.renderTargetCount : 8;
    for (uint32_t i = 0; i < targetCount; i++) {
        const RenderBlendDesc& blend = desc.renderTargetBlend[i];
        D3D12_RENDER_TARGET_BLEND_DESC& target = stateDesc.BlendState.RenderTarget[i];
        target.BlendEnable = blend.blendEnabled != 0;
        target.LogicOpEnable = desc.logicOpEnabled;
        target.SrcBlend = blendOf(blend.srcBlend);
        target.DestBlend = blendOf(blend.dstBlend);
        target.BlendOp = blendOpOf(blend.blendOp);
        target.SrcBlendAlpha = blendOf(blend.srcBlendAlpha);
        target.DestBlendAlpha = blendOf(blend.dstBlendAlpha);
        target.BlendOpAlpha = blendOpOf(blend.blendOpAlpha);
        const uint32_t logic = uint32_t(desc.logicOp);
        target.LogicOp = logic >= 2 && logic <= 16 ? D3D12_LOGIC_OP(logic - 1) : D3D12_LOGIC_OP_CLEAR;
        target.RenderTargetWriteMask = UINT8(blend.renderTargetWriteMask);
        stateDesc.RTVFormats[i] = dxgiFormatOf(desc.renderTargetFormat[i]);
    }
    stateDesc.NumRenderTargets = targetCount;
    stateDesc.DSVFormat = dxgiDepthFormatOf(desc.depthTargetFormat);

    auto& elements = scratch<D3D12_INPUT_ELEMENT_DESC>();
    for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
        const RenderInputElement& element = desc.inputElements[i];
        bool perInstance = false;
        for (uint32_t s = 0; s < desc.inputSlotsCount; s++) {
            if (desc.inputSlots[s].index == element.slotIndex) {
                perInstance = desc.inputSlots[s].classification == RenderInputSlotClassification::PER_INSTANCE;
                break;
            }
        }
        D3D12_INPUT_ELEMENT_DESC d3dElement{};
        d3dElement.SemanticName = element.semanticName;
        d3dElement.SemanticIndex = element.semanticIndex;
        d3dElement.Format = dxgiFormatOf(element.format);
        d3dElement.InputSlot = element.slotIndex;
        d3dElement.AlignedByteOffset = element.alignedByteOffset;
        d3dElement.InputSlotClass =
            perInstance ? D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA : D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
        d3dElement.InstanceDataStepRate = perInstance ? 1 : 0;
        elements.push_back(d3dElement);
    }
    stateDesc.InputLayout = {elements.empty() ? nullptr : elements.data(), UINT(elements.size())};
    inputSlots.assign(desc.inputSlots, desc.inputSlots + desc.inputSlotsCount);

    if (FAILED(device->d3d->CreateGraphicsPipelineState(&stateDesc, IID_PPV_ARGS(&state)))) {
        state = nullptr;
    }
}

D3D12GraphicsPipeline::~D3D12GraphicsPipeline() { releaseCom(state); }

std::unique_ptr<RenderPipeline> D3D12Device::createComputePipeline(const RenderComputePipelineDesc& desc) {
    return std::make_unique<D3D12ComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> D3D12Device::createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) {
    return std::make_unique<D3D12GraphicsPipeline>(this, desc);
}

} // namespace keel
