// The raster shader cache's disk side: the cache file of the shaders earlier runs built, read on
// the "Prism Shader Disk" thread at each setup and appended to afterwards by the copy of the
// program that holds the file's lock.
//
// File: "Q4SH", version 1 (u32), the shader-set fingerprint (u64), then records back to back:
// "SREC", the 20-byte description, the vertex and pixel byte counts (u32 each, at most 16 MiB),
// the bytes. Little-endian, no padding. SPIR-V records hold only the description.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "prism/directories.hpp"
#include "prism/shaders/raster_shader_cache.hpp"
#include "prism/workers/threads.hpp"

namespace Prism {

using namespace keel;

namespace {

constexpr char FileMagic[4] = {'Q', '4', 'S', 'H'};
constexpr char RecordMagic[4] = {'S', 'R', 'E', 'C'};
constexpr uint32_t FileVersion = 1;
constexpr uint32_t MaxShaderBytes = 16777216;
constexpr uint64_t HeaderSize = 16;

uint32_t readU32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Reads exactly `size` bytes; false at the end of the file or on an error.
bool readExact(std::ifstream& in, void* data, uint64_t size) {
    in.read(static_cast<char*>(data), std::streamsize(size));
    return uint64_t(in.gcount()) == size;
}

void writeU32(std::ofstream& out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    out.write(reinterpret_cast<const char*>(bytes), 4);
}

// A cache file can only be read or written where a regular file is, or none: a folder, FIFO or
// device in its place is left alone (the copy then runs as if it had no file).
bool regularOrMissing(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return status.type() == std::filesystem::file_type::regular || status.type() == std::filesystem::file_type::not_found;
}

} // namespace

int64_t steadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::filesystem::path shaderCacheFilePath(const std::filesystem::path& folder, RenderShaderFormat format,
                                          uint32_t sampleCount) {
    const char* name = format == RenderShaderFormat::DXIL ? "dxil" : format == RenderShaderFormat::SPIRV ? "spirv" : "metal";
    return folder / (std::string("prism_shaders_") + name + (sampleCount >= 2 ? "_msaa" : "") + ".bin");
}

bool isDxbcContainerValid(const std::vector<uint8_t>& bytes) {
    const uint64_t size = bytes.size();
    if (size < 32 || std::memcmp(bytes.data(), "DXBC", 4) != 0 || readU32(&bytes[24]) != size) {
        return false;
    }
    const uint64_t parts = readU32(&bytes[28]);
    if (32 + 4 * parts > size) {
        return false;
    }
    for (uint64_t i = 0; i < parts; i++) {
        const uint64_t offset = readU32(&bytes[32 + 4 * i]);
        if (offset + 8 > size || offset + 8 + readU32(&bytes[offset + 4]) > size) {
            return false;
        }
        for (uint64_t c = 0; c < 4; c++) {
            const uint8_t code = bytes[offset + c];
            if (!((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))) {
                return false;
            }
        }
    }
    return true;
}

void RasterShaderCache::startDiskSide() {
    stopDiskThread();
    {
        std::lock_guard lock(diskMutex);
        // A failed close only marks the writer failed.
        fileWriter.close();
        fileWriter.clear();
        writtenKeys.clear();
        pendingWrites.clear();
        readOnly = false;
        lockFile.close();
    }
    const std::filesystem::path folder = getShaderCacheDirectory();
    if (folder.empty()) {
        return;
    }
    const std::filesystem::path path = shaderCacheFilePath(folder, shaderFormat, multisampling.sampleCount);
    const uint64_t fingerprint = rasterShaderFingerprint(shaderFormat, multisampling.sampleCount >= 2);
    diskStop = false;
    setupTime = steadyNanoseconds();
    {
        std::lock_guard lock(diskMutex);
        diskActive = true;
    }
    diskThread = std::make_unique<std::thread>(&RasterShaderCache::diskThreadLoop, this, path, fingerprint);
}

void RasterShaderCache::stopDiskThread() {
    if (diskThread == nullptr) {
        return;
    }
    diskStop = true;
    diskThread->join();
    diskThread.reset();
    std::lock_guard lock(diskMutex);
    diskActive = false;
}

void RasterShaderCache::diskThreadLoop(std::filesystem::path path, uint64_t expectedFingerprint) {
    setCurrentThreadName("Prism Shader Disk");
    const std::string name = path.string();

    // 1-3. Read what the file holds, up to the first record that is not whole and sound.
    std::vector<ShaderRecord> loaded;
    bool headerValid = false;
    uint64_t goodEnd = 0;
    if (regularOrMissing(path)) {
        std::ifstream in(path, std::ios::binary);
        std::error_code error;
        const uint64_t fileSize = in.is_open() ? std::filesystem::file_size(path, error) : 0;
        uint8_t header[HeaderSize];
        if (in.is_open() && !error && readExact(in, header, HeaderSize)) {
            const uint64_t fingerprint = readU32(header + 8) | uint64_t(readU32(header + 12)) << 32;
            headerValid = std::memcmp(header, FileMagic, 4) == 0 && readU32(header + 4) == FileVersion &&
                          fingerprint == expectedFingerprint;
        }
        if (headerValid) {
            goodEnd = HeaderSize;
            while (!diskStop) {
                uint8_t fixed[32];
                if (!readExact(in, fixed, sizeof(fixed)) || std::memcmp(fixed, RecordMagic, 4) != 0) {
                    break;
                }
                const uint32_t vertexCount = readU32(fixed + 24);
                const uint32_t pixelCount = readU32(fixed + 28);
                const uint64_t position = goodEnd + sizeof(fixed);
                // The counts are bounded, and never trusted past the file's end.
                if (vertexCount > MaxShaderBytes || pixelCount > MaxShaderBytes ||
                    position + uint64_t(vertexCount) + pixelCount > fileSize) {
                    break;
                }
                ShaderRecord record;
                std::memcpy(&record.description, fixed + 4, sizeof(ShaderDescription));
                record.bytes.vertex.resize(vertexCount);
                record.bytes.pixel.resize(pixelCount);
                if ((vertexCount != 0 && !readExact(in, record.bytes.vertex.data(), vertexCount)) ||
                    (pixelCount != 0 && !readExact(in, record.bytes.pixel.data(), pixelCount))) {
                    break;
                }
                const bool sound = shaderFormat != RenderShaderFormat::DXIL || vertexCount == 0 || pixelCount == 0 ||
                                   (isDxbcContainerValid(record.bytes.vertex) && isDxbcContainerValid(record.bytes.pixel));
                if (!sound) {
                    std::fprintf(stderr, "[prism] shader cache: record %zu of %s is damaged, dropping it and the rest of the file\n",
                                 loaded.size(), name.c_str());
                    break;
                }
                loaded.push_back(std::move(record));
                goodEnd = position + vertexCount + pixelCount;
            }
        }
    }
    // 4. Stopped while reading: no lock and no writer.
    if (diskStop) {
        return;
    }

    // 5. The lock makes this copy the writer; the file is cut back to its last whole record.
    FileLock lock;
    const bool locked = lock.open(path.string() + ".lock");
    if (!locked) {
        std::fprintf(stderr, "[prism] shader cache: %s is in use by another running game, reading it only\n", name.c_str());
    } else if (headerValid) {
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(path, error);
        if (error || size != goodEnd) {
            std::filesystem::resize_file(path, goodEnd, error);
        }
    }

    // 6. Publish the lock and open the writer.
    std::vector<ShaderRecord> parked;
    {
        std::lock_guard guard(diskMutex);
        if (!locked) {
            readOnly = true;
            pendingWrites.clear();
        } else {
            lockFile = std::move(lock);
            if (regularOrMissing(path)) {
                if (headerValid) {
                    fileWriter.open(path, std::ios::binary | std::ios::app);
                } else {
                    fileWriter.open(path, std::ios::binary | std::ios::trunc);
                    if (fileWriter.is_open()) {
                        fileWriter.write(FileMagic, 4);
                        writeU32(fileWriter, FileVersion);
                        writeU32(fileWriter, uint32_t(expectedFingerprint));
                        writeU32(fileWriter, uint32_t(expectedFingerprint >> 32));
                        fileWriter.flush();
                    }
                }
            }
        }
        for (const ShaderRecord& record : loaded) {
            writtenKeys.insert(record.description.hash());
        }
        parked.swap(pendingWrites);
    }
    // 7. What was built while the file was being read.
    for (const ShaderRecord& record : parked) {
        writeToDisk(record.description, record.bytes);
    }

    // 8. Queue the stored shaders that no game request queued yet, after every request.
    uint32_t toBuild = 0;
    {
        std::lock_guard requestedLock(requestedMutex);
        std::lock_guard queueLock(queueMutex);
        for (ShaderRecord& record : loaded) {
            bool& flag = requested[record.description.hash()];
            if (!flag) {
                flag = true;
                storedQueue.push_back(std::move(record));
                toBuild++;
            }
        }
        storedBuildsOutstanding.exchange(toBuild);
    }
    std::fprintf(stderr, "[prism] shader cache: %zu shaders in %s, %u to build\n", loaded.size(), name.c_str(), toBuild);
    if (toBuild != 0) {
        workAvailable.notify_all();
    }
}

void RasterShaderCache::writeToDisk(const ShaderDescription& description, const ShaderBytes& bytes) {
    std::lock_guard lock(diskMutex);
    if (readOnly) {
        return;
    }
    if (fileWriter.is_open()) {
        if (!writtenKeys.insert(description.hash()).second) {
            return;
        }
        fileWriter.write(RecordMagic, 4);
        fileWriter.write(reinterpret_cast<const char*>(&description), sizeof(description));
        writeU32(fileWriter, uint32_t(bytes.vertex.size()));
        writeU32(fileWriter, uint32_t(bytes.pixel.size()));
        fileWriter.write(reinterpret_cast<const char*>(bytes.vertex.data()), std::streamsize(bytes.vertex.size()));
        fileWriter.write(reinterpret_cast<const char*>(bytes.pixel.data()), std::streamsize(bytes.pixel.size()));
        fileWriter.flush();
    } else if (diskActive) {
        pendingWrites.push_back({description, bytes});
    }
}

} // namespace Prism
