// The user's choices in the registry: which mods are open, enabled and auto-enabled, their
// order, the game mode, and restoring all of it from the mod list file.
#include <algorithm>
#include <numeric>

#include "mod_list_writer.hpp"
#include "zarnik/mods/mod_context.hpp"
#include "zarnik/mods/mod_list.hpp"

namespace zarnik::mods {

namespace fs = std::filesystem;

void ModContext::add_opened_mod(ModHandle handle) {
    std::lock_guard lock(mod_ops_mutex_);
    std::size_t index = opened_mods_.size();
    mod_ids_[handle.mod_id] = index;
    mod_filenames_[handle.path.filename().string()] = index;
    handle.runtime_toggleable = std::all_of(handle.content_types.begin(), handle.content_types.end(),
                                            [&](std::size_t type) { return content_types_[type].allow_runtime_toggle; });
    opened_mods_.push_back(std::move(handle));
    mod_order_.push_back(index);
}

void ModContext::close_mods() {
    std::lock_guard lock(mod_ops_mutex_);
    mod_ids_.clear();
    mod_filenames_.clear();
    opened_mods_.clear();
    mod_order_.clear();
    mod_order_positions_.clear();
    mod_ids_in_use_.clear();
    enabled_mods_.clear();
    auto_enabled_mods_.clear();
}

void ModContext::rebuild_order_positions() {
    mod_order_positions_.assign(opened_mods_.size(), none);
    for (std::size_t position = 0; position < mod_order_.size(); position++) {
        mod_order_positions_[mod_order_[position]] = position;
    }
}

void ModContext::init_mod_state_from_config() {
    std::string game_mode = get_game_mode();
    std::unordered_set<std::string> enabled;
    std::vector<std::string> recorded;
    if (!mods_config_path_.empty()) {
        read_mod_list_config(mods_config_path_, game_mode, enabled, recorded);
    }
    // Unlisted mods keep their index as key and come first; listed ones follow in the file's
    // order (an id listed twice keeps its later place).
    std::size_t count = opened_mods_.size();
    std::vector<std::size_t> keys(count);
    std::iota(keys.begin(), keys.end(), std::size_t(0));
    std::vector<bool> listed(count, false);
    for (std::size_t i = 0; i < recorded.size(); i++) {
        auto it = mod_ids_.find(recorded[i]);
        if (it != mod_ids_.end()) {
            keys[it->second] = count + i;
            listed[it->second] = true;
        }
    }
    {
        std::lock_guard lock(mod_ops_mutex_);
        latest_game_mode_ = game_mode;
        mod_order_.resize(count);
        std::iota(mod_order_.begin(), mod_order_.end(), std::size_t(0));
        std::stable_sort(mod_order_.begin(), mod_order_.end(),
                         [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
        rebuild_order_positions();
    }
    for (std::size_t index = 0; index < count; index++) {
        const ModHandle& mod = opened_mods_[index];
        if (enabled.contains(mod.mod_id) || (!listed[index] && mod.enabled_by_default)) {
            enable_mod(mod.mod_id, true, false);
        }
    }
}

std::vector<ModOpenErrorDetails> ModContext::rescan_mods(const fs::path& mods_folder) {
    std::size_t before = opened_mods_.size();
    std::vector<ModOpenErrorDetails> errors = scan_mod_folder(mods_folder, true);
    if (opened_mods_.size() == before) {
        return errors;
    }
    {
        std::lock_guard lock(mod_ops_mutex_);
        rebuild_order_positions();
    }
    std::string ignored_game_mode;
    std::unordered_set<std::string> enabled;
    std::vector<std::string> recorded;
    if (!mods_config_path_.empty()) {
        read_mod_list_config(mods_config_path_, ignored_game_mode, enabled, recorded);
    }
    std::unordered_set<std::string> listed(recorded.begin(), recorded.end());
    for (std::size_t index = before; index < opened_mods_.size(); index++) {
        const ModHandle& mod = opened_mods_[index];
        if (enabled.contains(mod.mod_id) || (!listed.contains(mod.mod_id) && mod.enabled_by_default)) {
            enable_mod(mod.mod_id, true, false);
        }
    }
    return errors;
}

// The mods `mod_id` requires, directly or through other required mods, into `into`. An id
// that is no opened mod enters the set but brings no dependencies of its own.
void ModContext::add_required_closure(const std::string& mod_id, std::unordered_set<std::string>& into) const {
    std::vector<std::string> stack{mod_id};
    while (!stack.empty()) {
        std::string id = std::move(stack.back());
        stack.pop_back();
        const ModHandle* mod = find(id);
        if (mod == nullptr) {
            continue;
        }
        for (const Dependency& dependency : mod->dependencies) {
            if (!dependency.optional && into.insert(dependency.mod_id).second) {
                stack.push_back(dependency.mod_id);
            }
        }
    }
}

void ModContext::enable_mod(const std::string& mod_id, bool enabled, bool save) {
    std::lock_guard lock(mod_ops_mutex_);
    auto it = mod_ids_.find(mod_id);
    if (it == mod_ids_.end()) {
        return;
    }
    std::size_t index = it->second;
    const ModHandle& mod = opened_mods_[index];
    bool loaded = loaded_game_index_ != none;
    if (loaded && (!mod.runtime_toggleable || std::find(mod.game_indices.begin(), mod.game_indices.end(),
                                                        loaded_game_index_) == mod.game_indices.end())) {
        return;
    }
    if (enabled) {
        if (enabled_mods_.insert(mod_id).second) {
            if (loaded) {
                run_content_callbacks(index, true);
            }
            add_required_closure(mod_id, auto_enabled_mods_);
        }
    } else if (enabled_mods_.erase(mod_id) > 0) {
        if (loaded) {
            run_content_callbacks(index, false);
        }
        std::unordered_set<std::string> still_required;
        for (const std::string& id : enabled_mods_) {
            add_required_closure(id, still_required);
        }
        if (loaded) {
            for (const std::string& id : auto_enabled_mods_) {
                auto dropped = mod_ids_.find(id);
                if (!still_required.contains(id) && dropped != mod_ids_.end()) {
                    run_content_callbacks(dropped->second, false);
                }
            }
        }
        auto_enabled_mods_ = std::move(still_required);
    }
    if (save) {
        queue_mod_list_save();
    }
}

bool ModContext::is_mod_enabled(const std::string& mod_id) const { return enabled_mods_.contains(mod_id); }
bool ModContext::is_mod_auto_enabled(const std::string& mod_id) const { return auto_enabled_mods_.contains(mod_id); }

void ModContext::set_mod_order(const std::string& game_id, const std::string& mod_id, std::size_t target) {
    std::lock_guard lock(mod_ops_mutex_);
    std::optional<std::size_t> game = game_id_number(game_id);
    auto visible = [&](std::size_t index) { return game_id.empty() || runs_on(opened_mods_[index], game); };
    auto it = mod_ids_.find(mod_id);
    if (it == mod_ids_.end()) {
        return;
    }
    std::size_t moved = it->second;
    // A mod the walk cannot see would be inserted without leaving its old place: the order
    // would hold it twice.
    if (!visible(moved)) {
        return;
    }
    // The mod leaves its place and goes in before what is then visible entry `target`, so
    // that it ends up as visible entry `target` whatever invisible mods stand between. (Walking
    // and erasing in one pass, as the first form of this did, put a mod moved forward past an
    // invisible neighbour one place short.) A target past the other visible mods sends it to
    // the very end, unless it already is the last visible mod and asked for that place.
    auto old_place = std::find(mod_order_.begin(), mod_order_.end(), moved);
    std::size_t old_position = std::size_t(old_place - mod_order_.begin());
    mod_order_.erase(old_place);
    std::size_t seen = 0;
    std::size_t last_visible_end = 0;  // one past the last visible entry
    std::optional<std::size_t> insert_at;
    for (std::size_t j = 0; j < mod_order_.size(); j++) {
        if (!visible(mod_order_[j])) {
            continue;
        }
        if (seen == target) {
            insert_at = j;
            break;
        }
        seen++;
        last_visible_end = j + 1;
    }
    if (!insert_at) {
        bool was_last_visible = old_position >= last_visible_end;
        insert_at = target == seen && was_last_visible ? old_position : mod_order_.size();
    }
    mod_order_.insert(mod_order_.begin() + std::ptrdiff_t(*insert_at), moved);
    rebuild_order_positions();
    for (std::size_t type : opened_mods_[moved].content_types) {
        if (content_types_[type].on_reordered) {
            content_types_[type].on_reordered(*this);
        }
    }
    queue_mod_list_save();
}

std::size_t ModContext::get_mod_order_index(const std::string& mod_id) const {
    auto it = mod_ids_.find(mod_id);
    if (it == mod_ids_.end()) {
        return none;
    }
    auto position = std::find(mod_order_.begin(), mod_order_.end(), it->second);
    return position == mod_order_.end() ? none : std::size_t(position - mod_order_.begin());
}

std::size_t ModContext::get_mod_order_position(std::size_t mod_index) const {
    return mod_index < mod_order_positions_.size() ? mod_order_positions_[mod_index] : none;
}

std::vector<std::string> ModContext::mod_order_ids() const {
    std::vector<std::string> ids;
    ids.reserve(mod_order_.size());
    for (std::size_t index : mod_order_) {
        ids.push_back(opened_mods_[index].mod_id);
    }
    return ids;
}

std::string ModContext::get_game_mode() const { return latest_game_mode_; }

void ModContext::set_game_mode(const std::string& game_mode_id) {
    std::lock_guard lock(mod_ops_mutex_);
    latest_game_mode_ = game_mode_id;
    writer_->queue(ModConfigSetLatestGamemode{});
}

void ModContext::queue_mod_list_save() { writer_->queue(ModConfigQueueSave{}); }

void ModContext::flush_mod_list() { writer_->flush(); }

uint64_t ModContext::mod_list_writes() const { return writer_->writes(); }

bool ModContext::wait_for_mod_list_writes(uint64_t count, std::chrono::milliseconds timeout) const {
    return writer_->wait_for_writes(count, timeout);
}

} // namespace zarnik::mods
