#include "N64Zarnik/translation_context.hpp"

namespace N64Zarnik {

bool TranslationContext::register_dependency(const std::string& mod_id) {
    if (dependencies_by_name.contains(mod_id)) {
        return false;
    }
    dependencies_by_name.emplace(mod_id, dependencies.size());
    dependencies.push_back(mod_id);
    imports_by_name.resize(dependencies.size());
    dependency_events_by_name.resize(dependencies.size());
    return true;
}

void TranslationContext::register_import(const std::string& name, std::size_t dependency_index) {
    std::size_t index = import_symbols.size();
    import_symbols.push_back(ImportSymbol{name, import_section, 0, true, dependency_index});
    imports_by_name[dependency_index][name] = index;
}

bool TranslationContext::register_dependency_event(const std::string& name, std::size_t dependency_index,
                                                   std::size_t& index) {
    if (dependency_index >= dependencies.size()) {
        return false;
    }
    auto& by_name = dependency_events_by_name[dependency_index];
    if (auto it = by_name.find(name); it != by_name.end()) {
        index = it->second;
        return true;
    }
    index = dependency_events.size();
    dependency_events.push_back(DependencyEvent{dependency_index, name});
    by_name.emplace(name, index);
    return true;
}

bool TranslationContext::register_callback(std::size_t dependency_event_index, std::size_t function_index) {
    callbacks.push_back(Callback{function_index, dependency_event_index});
    return true;
}

void TranslationContext::register_event(const std::string& name) {
    std::size_t index = event_symbols.size();
    event_symbols.push_back(EventSymbol{name, event_section, 0, true});
    symbols_by_name[name] = {event_section, index};
}

CallTargetResult TranslationContext::find_call_target(uint16_t section_index, uint32_t address,
                                                      std::size_t& function_index) const {
    if (lookup_all_calls) {
        return CallTargetResult::ambiguous;
    }
    // A game section's index may lie past this context's sections: then nothing is in it.
    bool in_section = false;
    if (section_index < sections.size()) {
        const Section& section = sections[section_index];
        in_section = address >= section.vram && uint64_t(address) < uint64_t(section.vram) + section.size;
    }
    // Reused from call to call (cleared, never freed) so that the lookup does not allocate.
    thread_local std::vector<std::size_t> candidates;
    candidates.clear();
    if (auto it = functions_by_vram.find(address); it != functions_by_vram.end()) {
        for (std::size_t index : it->second) {
            const Function& function = functions[index];
            // Empty functions stand for nothing callable, except in the 0x8F range where the
            // runtime keeps its additional functions.
            if (function.words.empty() && (address >> 24) != 0x8F) {
                continue;
            }
            if (function.section_index == section_index) {
                function_index = index;
                return CallTargetResult::found;
            }
            if (function.section_index < sections.size() && !sections[function.section_index].relocatable) {
                candidates.push_back(index);
            }
        }
    }
    if (in_section) {
        return CallTargetResult::in_section;
    }
    if (candidates.empty()) {
        return CallTargetResult::not_found;
    }
    if (candidates.size() == 1) {
        function_index = candidates.front();
        return CallTargetResult::found;
    }
    return CallTargetResult::ambiguous;
}

} // namespace N64Zarnik
