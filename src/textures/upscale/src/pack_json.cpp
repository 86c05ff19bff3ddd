#include "vessik/upscale/image.hpp"
#include "vessik/upscale/pack_files.hpp"

namespace vessik::upscale {

void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

std::string write_pack_json(const std::vector<PackTexture>& textures) {
    std::string out = "{\n"
                      "    \"configuration\": { \"autoPath\": \"prism\", \"configurationVersion\": 3, \"hashVersion\": 5 },\n"
                      "    \"textures\": [\n";
    bool first = true;
    for (const PackTexture& texture : textures) {
        // Everything from the last dot goes, wherever it stands (a dotted folder included).
        std::string_view path = texture.path;
        if (size_t dot = path.rfind('.'); dot != std::string_view::npos) {
            path = path.substr(0, dot);
        }
        for (uint64_t hash : texture.hashes) {
            out += first ? "" : ",\n";
            first = false;
            out += "        { \"path\": ";
            append_json_string(out, path);
            out += ", \"hashes\": { \"prism\": \"" + hex16(hash) + "\" }, \"shift\": \"";
            out += texture.shift != nullptr ? texture.shift : "";
            out += "\" }";
        }
    }
    out += first ? "" : "\n";
    out += "    ]\n}\n";
    return out;
}

std::string write_mod_json(std::string_view id, std::string_view display_name, std::string_view description) {
    std::string out = "{\n    \"game_id\": \"vessik\",\n    \"id\": ";
    append_json_string(out, id);
    out += ",\n    \"display_name\": ";
    append_json_string(out, display_name);
    out += ",\n    \"description\": ";
    append_json_string(out, description);
    out += ",\n    \"short_description\": ";
    append_json_string(out, display_name);
    out += ",\n    \"version\": \"1.0.0\",\n    \"authors\": [\"You\"],\n    \"minimum_zarnik_version\": \"0.0.0\"\n}\n";
    return out;
}

} // namespace vessik::upscale
