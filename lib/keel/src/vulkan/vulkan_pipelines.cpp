// Compute and graphics pipelines, and the render passes graphics pipelines are built against.
#include "vulkan_backend.hpp"
#include "vulkan_rules.hpp"

namespace keel {

namespace {

// Specialisation constants shared by every stage of one pipeline.
struct SpecializationData {
    std::vector<VkSpecializationMapEntry> entries;
    std::vector<uint32_t> values;
    VkSpecializationInfo info{};

    SpecializationData(const RenderSpecConstant* constants, uint32_t count) {
        for (uint32_t i = 0; i < count; i++) {
            entries.push_back({constants[i].index, 4 * i, 4});
            values.push_back(constants[i].value);
        }
        info.mapEntryCount = count;
        info.pMapEntries = entries.data();
        info.dataSize = values.size() * 4;
        info.pData = values.data();
    }
    const VkSpecializationInfo* get() const { return entries.empty() ? nullptr : &info; }
};

VkPipelineShaderStageCreateInfo stageOf(VkShaderStageFlagBits stage, const RenderShader* shader,
                                        const VkSpecializationInfo* specialization) {
    const auto* vulkanShader = static_cast<const VulkanShader*>(shader);
    VkPipelineShaderStageCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    info.stage = stage;
    info.module = vulkanShader->vk;
    info.pName = vulkanShader->entry();
    info.pSpecializationInfo = specialization;
    return info;
}

VkPipelineLayout layoutHandle(const RenderPipelineLayout* layout) {
    return layout != nullptr ? static_cast<const VulkanPipelineLayout*>(layout)->vk : VK_NULL_HANDLE;
}

} // namespace

VkRenderPass createRenderPass(VulkanDevice* device, const VkFormat* colorFormats, uint32_t colorCount,
                              VkFormat depthFormat, VkSampleCountFlagBits sampleCount) {
    std::vector<VkAttachmentDescription>& attachments = scratch<VkAttachmentDescription>();
    std::vector<VkAttachmentReference>& references = scratch<VkAttachmentReference>();
    for (uint32_t i = 0; i < colorCount; i++) {
        attachments.push_back(
            keptAttachment(colorFormats[i], sampleCount, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, false));
        references.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
    }
    VkAttachmentReference depthReference{colorCount, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    if (depthFormat != VK_FORMAT_UNDEFINED) {
        attachments.push_back(
            keptAttachment(depthFormat, sampleCount, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true));
    }
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = colorCount;
    subpass.pColorAttachments = references.data();
    subpass.pDepthStencilAttachment = depthFormat != VK_FORMAT_UNDEFINED ? &depthReference : nullptr;
    VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
    info.attachmentCount = uint32_t(attachments.size());
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkResult result = vkCreateRenderPass(device->device, &info, nullptr, &renderPass);
    if (result != VK_SUCCESS) {
        reportVulkanFailure("vkCreateRenderPass", result);
        return VK_NULL_HANDLE;
    }
    return renderPass;
}

VulkanPipeline::~VulkanPipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipeline(device->device, vk, nullptr);
    }
}

VulkanComputePipeline::VulkanComputePipeline(VulkanDevice* device, const RenderComputePipelineDesc& desc)
    : VulkanPipeline(device, Type::Compute) {
    SpecializationData specialization(desc.specConstants, desc.specConstantsCount);
    VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage = stageOf(VK_SHADER_STAGE_COMPUTE_BIT, desc.computeShader, specialization.get());
    info.layout = layoutHandle(desc.pipelineLayout);
    VkResult result = vkCreateComputePipelines(device->device, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateComputePipelines", result);
    }
}

VulkanGraphicsPipeline::VulkanGraphicsPipeline(VulkanDevice* device, const RenderGraphicsPipelineDesc& desc)
    : VulkanPipeline(device, Type::Graphics) {
    SpecializationData specialization(desc.specConstants, desc.specConstantsCount);
    std::vector<VkPipelineShaderStageCreateInfo>& stages = scratch<VkPipelineShaderStageCreateInfo>();
    stages.push_back(stageOf(VK_SHADER_STAGE_VERTEX_BIT, desc.vertexShader, specialization.get()));
    if (desc.geometryShader != nullptr) {
        stages.push_back(stageOf(VK_SHADER_STAGE_GEOMETRY_BIT, desc.geometryShader, specialization.get()));
    }
    if (desc.pixelShader != nullptr) {
        stages.push_back(stageOf(VK_SHADER_STAGE_FRAGMENT_BIT, desc.pixelShader, specialization.get()));
    }

    std::vector<VkVertexInputBindingDescription>& bindings = scratch<VkVertexInputBindingDescription>();
    for (uint32_t i = 0; i < desc.inputSlotsCount; i++) {
        const RenderInputSlot& slot = desc.inputSlots[i];
        bindings.push_back({slot.index, slot.stride, vkInputRateOf(slot.classification)});
    }
    std::vector<VkVertexInputAttributeDescription>& attributes = scratch<VkVertexInputAttributeDescription>();
    for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
        const RenderInputElement& element = desc.inputElements[i];
        attributes.push_back({element.location, element.slotIndex, vkFormatOf(element.format), element.alignedByteOffset});
    }
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo inputAssembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    inputAssembly.topology = vkTopologyOf(desc.primitiveTopology);
    inputAssembly.primitiveRestartEnable = desc.primitiveTopology == RenderPrimitiveTopology::LINE_STRIP ||
                                           desc.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_STRIP;

    const uint32_t viewportCount =
        desc.renderTargetCount > 0 ? desc.renderTargetCount : (desc.depthTargetFormat != RenderFormat::UNDEFINED ? 1 : 0);
    VkPipelineViewportStateCreateInfo viewportState{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    viewportState.viewportCount = viewportCount;
    viewportState.scissorCount = viewportCount;

    VkPipelineRasterizationStateCreateInfo raster{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    raster.depthClampEnable = !desc.depthClipEnabled;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = vkCullModeOf(desc.cullMode);
    raster.frontFace = desc.frontFace == RenderFrontFace::COUNTER_CLOCKWISE ? VK_FRONT_FACE_COUNTER_CLOCKWISE
                                                                            : VK_FRONT_FACE_CLOCKWISE;
    raster.lineWidth = 1.0f;
    if (desc.dynamicDepthBiasEnabled) {
        raster.depthBiasEnable = VK_TRUE;
    } else if (desc.depthBias != 0 || desc.depthBiasClamp != 0.0f || desc.slopeScaledDepthBias != 0.0f) {
        raster.depthBiasEnable = VK_TRUE;
        raster.depthBiasConstantFactor = float(desc.depthBias);
        raster.depthBiasClamp = desc.depthBiasClamp;
        raster.depthBiasSlopeFactor = desc.slopeScaledDepthBias;
    }

    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    multisample.rasterizationSamples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
    multisample.alphaToCoverageEnable = desc.alphaToCoverageEnabled;
    VkPipelineSampleLocationsStateCreateInfoEXT sampleLocationsState{
        VK_STRUCTURE_TYPE_PIPELINE_SAMPLE_LOCATIONS_STATE_CREATE_INFO_EXT};
    std::vector<VkSampleLocationEXT>& locations = scratch<VkSampleLocationEXT>();
    if (desc.multisampling.sampleLocationsEnabled) {
        const float rangeMin = device->sampleLocationProperties.sampleLocationCoordinateRange[0];
        const float rangeMax = device->sampleLocationProperties.sampleLocationCoordinateRange[1];
        for (uint32_t i = 0; i < desc.multisampling.sampleCount && i < 16; i++) {
            const RenderMultisamplingLocation& location = desc.multisampling.sampleLocations[i];
            locations.push_back({rules::sampleLocationCoordinate(location.x, rangeMin, rangeMax),
                                 rules::sampleLocationCoordinate(location.y, rangeMin, rangeMax)});
        }
        sampleLocationsState.sampleLocationsEnable = VK_TRUE;
        sampleLocationsState.sampleLocationsInfo.sType = VK_STRUCTURE_TYPE_SAMPLE_LOCATIONS_INFO_EXT;
        sampleLocationsState.sampleLocationsInfo.sampleLocationsPerPixel =
            VkSampleCountFlagBits(desc.multisampling.sampleCount);
        sampleLocationsState.sampleLocationsInfo.sampleLocationGridSize = {1, 1};
        sampleLocationsState.sampleLocationsInfo.sampleLocationsCount = uint32_t(locations.size());
        sampleLocationsState.sampleLocationsInfo.pSampleLocations = locations.data();
        multisample.pNext = &sampleLocationsState;
    }

    VkPipelineDepthStencilStateCreateInfo depthStencil{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    depthStencil.depthTestEnable = desc.depthEnabled;
    depthStencil.depthWriteEnable = desc.depthWriteEnabled;
    depthStencil.depthCompareOp = vkCompareOpOf(desc.depthFunction);
    depthStencil.minDepthBounds = 0.0f;
    depthStencil.maxDepthBounds = 1.0f;
    depthStencil.stencilTestEnable = desc.stencilEnabled;
    auto face = [&](const RenderStencilFaceDesc& f) {
        return VkStencilOpState{vkStencilOpOf(f.failOp), vkStencilOpOf(f.passOp), vkStencilOpOf(f.depthFailOp),
                                vkCompareOpOf(f.compareFunction), desc.stencilReadMask, desc.stencilWriteMask,
                                desc.stencilReference};
    };
    depthStencil.front = face(desc.stencilFrontFace);
    depthStencil.back = face(desc.stencilBackFace);

    std::vector<VkPipelineColorBlendAttachmentState>& blends = scratch<VkPipelineColorBlendAttachmentState>();
    const uint32_t targetCount = std::min(desc.renderTargetCount, 8u);
    for (uint32_t i = 0; i < targetCount; i++) {
        const RenderBlendDesc& b = desc.renderTargetBlend[i];
        blends.push_back({VkBool32(b.blendEnabled != 0), vkBlendFactorOf(b.srcBlend), vkBlendFactorOf(b.dstBlend),
                          vkBlendOpOf(b.blendOp), vkBlendFactorOf(b.srcBlendAlpha), vkBlendFactorOf(b.dstBlendAlpha),
                          vkBlendOpOf(b.blendOpAlpha), VkColorComponentFlags(b.renderTargetWriteMask & 0xF)});
    }
    VkPipelineColorBlendStateCreateInfo colorBlend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    colorBlend.logicOpEnable = desc.logicOpEnabled;
    colorBlend.logicOp = vkLogicOpOf(desc.logicOp);
    colorBlend.attachmentCount = uint32_t(blends.size());
    colorBlend.pAttachments = blends.data();

    std::vector<VkDynamicState>& dynamicStates = scratch<VkDynamicState>();
    dynamicStates.push_back(VK_DYNAMIC_STATE_VIEWPORT);
    dynamicStates.push_back(VK_DYNAMIC_STATE_SCISSOR);
    if (desc.dynamicDepthBiasEnabled) {
        dynamicStates.push_back(VK_DYNAMIC_STATE_DEPTH_BIAS);
    }
    VkPipelineDynamicStateCreateInfo dynamicState{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamicState.dynamicStateCount = uint32_t(dynamicStates.size());
    dynamicState.pDynamicStates = dynamicStates.data();

    VkFormat colorFormats[8];
    for (uint32_t i = 0; i < targetCount; i++) {
        colorFormats[i] = vkFormatOf(desc.renderTargetFormat[i]);
    }
    renderPass = createRenderPass(device, colorFormats, targetCount, vkFormatOf(desc.depthTargetFormat),
                                  VkSampleCountFlagBits(desc.multisampling.sampleCount));
    if (renderPass == VK_NULL_HANDLE) {
        return;
    }

    VkGraphicsPipelineCreateInfo info{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    info.stageCount = uint32_t(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &inputAssembly;
    info.pViewportState = &viewportState;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depthStencil;
    info.pColorBlendState = &colorBlend;
    info.pDynamicState = &dynamicState;
    info.layout = layoutHandle(desc.pipelineLayout);
    info.renderPass = renderPass;
    info.subpass = 0;
    VkResult result = vkCreateGraphicsPipelines(device->device, VK_NULL_HANDLE, 1, &info, nullptr, &vk);
    if (result != VK_SUCCESS) {
        vk = VK_NULL_HANDLE;
        reportVulkanFailure("vkCreateGraphicsPipelines", result);
    }
}

VulkanGraphicsPipeline::~VulkanGraphicsPipeline() {
    if (vk != VK_NULL_HANDLE) {
        vkDestroyPipeline(device->device, vk, nullptr);
        vk = VK_NULL_HANDLE;
    }
    if (renderPass != VK_NULL_HANDLE) {
        vkDestroyRenderPass(device->device, renderPass, nullptr);
    }
}

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDesc& desc) {
    return std::make_unique<VulkanComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) {
    return std::make_unique<VulkanGraphicsPipeline>(this, desc);
}

} // namespace keel
