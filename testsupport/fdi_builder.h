#pragma once

// Builds FDI floppy images for tests: a 4096-byte header of arbitrary bytes, then a FAT12
// volume with a boot sector whose BPB matches the geometry, two identical FAT copies, a root
// directory and a data area. Files and subdirectories are laid out at the moment they are
// added; the data area not used by them holds 0xF6, and the FAT is packed when the image is
// built. Misuse throws: std::length_error for a full directory or a volume out of clusters,
// another std::logic_error for a bad argument (a name that is not 8.3, a FAT value above
// 0xFFF, a chain break past the chain's end).
//
//   FdiBuilder builder(FdiGeometry::k1232Sectors);
//   builder.add_file("map.bin", map_bytes, FdiEntryOptions().with_fragments());
//   FdiPlacement tiles = builder.add_file("EGCTILES.BIN", tile_bytes);
//   builder.set_fat_entry(tiles.clusters[3], 0xFFF);  // end the chain early
//   builder.write(dir / "OV_Orvane.fdi");

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The three floppy formats, named by their sector count: 1232 sectors of 1024 bytes (77
// cylinders), 1440 of 512 (80 cylinders, 9 sectors a track) and 1280 of 512 (8 a track).
enum class FdiGeometry { k1232Sectors, k1440Sectors, k1280Sectors };

// Layout of a volume in one geometry; sector numbers count from the boot sector.
struct FdiLayout {
  std::int32_t cylinders;
  std::int32_t heads;
  std::int32_t sectors_per_track;
  std::int32_t sector_size;
  std::int32_t total_sectors;
  std::int32_t fat_start;
  std::int32_t fat_sectors;
  std::int32_t root_dir_start;
  std::int32_t root_dir_entries;
  std::int32_t root_dir_sectors;
  std::int32_t data_start;
  std::int32_t sectors_per_cluster;
  std::int32_t cluster_count;  // data clusters, numbered 2 to cluster_count + 1
  std::uint8_t media;          // media descriptor byte of the BPB and FAT entry 0

  [[nodiscard]] std::int32_t cluster_size() const { return sector_size * sectors_per_cluster; }
  [[nodiscard]] std::size_t volume_size() const {
    return static_cast<std::size_t>(total_sectors) * static_cast<std::size_t>(sector_size);
  }
  // Byte offset of a data cluster's first byte from the start of the volume.
  [[nodiscard]] std::size_t cluster_offset(std::int32_t cluster) const;
};

[[nodiscard]] FdiLayout fdi_layout(FdiGeometry geometry);

inline constexpr std::size_t kFdiHeaderBytes = 4096;

// Length of a whole FDI file (header and volume) in a geometry.
[[nodiscard]] std::size_t fdi_image_length(FdiGeometry geometry);

// A directory of the image under construction: the root, or one made by add_subdirectory.
struct FdiDir {
  int index = 0;
};
inline constexpr FdiDir kFdiRoot{};

// Replaces the FAT link of the chain's cluster at `position` (0 = first cluster) with `link`:
// 0xFFF ends the chain early, 0 points it at a free entry, cluster_count + 2 past the data
// area, and an earlier cluster of the same chain makes it loop.
struct FdiChainBreak {
  std::size_t position = 0;
  std::uint16_t link = 0xFFF;
};

// Fields of a directory entry; every one has a usable default.
struct FdiEntryOptions {
  std::optional<std::uint8_t> attributes;  // 0x20 (archive) for a file, 0x10 for a directory
  std::uint16_t time = 0x6DAF;             // 13:45:30
  std::uint16_t date = 0x14B1;             // 1990-05-17
  // Lay the clusters out in descending order with a free cluster between each two, so that
  // only the FAT links give the order.
  bool fragmented = false;
  // Stored in the entry in place of the real first cluster (0 when there are no clusters).
  std::optional<std::uint16_t> first_cluster;
  // Stored in the entry in place of the real size (the data's length for a file, the
  // clusters' bytes for a subdirectory).
  std::optional<std::uint32_t> size;
  std::optional<FdiChainBreak> chain_break;

  // Copies with one field set, for options written inline:
  // FdiEntryOptions().with_size(0).with_first_cluster(0xFFF).
  [[nodiscard]] FdiEntryOptions with_attributes(std::uint8_t value) const {
    FdiEntryOptions copy = *this;
    copy.attributes = value;
    return copy;
  }
  [[nodiscard]] FdiEntryOptions with_time(std::uint16_t value) const {
    FdiEntryOptions copy = *this;
    copy.time = value;
    return copy;
  }
  [[nodiscard]] FdiEntryOptions with_date(std::uint16_t value) const {
    FdiEntryOptions copy = *this;
    copy.date = value;
    return copy;
  }
  [[nodiscard]] FdiEntryOptions with_fragments() const {
    FdiEntryOptions copy = *this;
    copy.fragmented = true;
    return copy;
  }
  [[nodiscard]] FdiEntryOptions with_first_cluster(std::uint16_t value) const {
    FdiEntryOptions copy = *this;
    copy.first_cluster = value;
    return copy;
  }
  [[nodiscard]] FdiEntryOptions with_size(std::uint32_t value) const {
    FdiEntryOptions copy = *this;
    copy.size = value;
    return copy;
  }
  [[nodiscard]] FdiEntryOptions with_chain_break(std::size_t position, std::uint16_t link) const {
    FdiEntryOptions copy = *this;
    copy.chain_break = FdiChainBreak{position, link};
    return copy;
  }
};

// Where an entry went: its clusters in chain order and the position of its 32 bytes.
struct FdiPlacement {
  std::vector<std::int32_t> clusters;
  std::size_t entry_offset = 0;  // from the start of the volume (add kFdiHeaderBytes for the file)
};

class FdiBuilder {
 public:
  explicit FdiBuilder(FdiGeometry geometry);

  [[nodiscard]] const FdiLayout& layout() const { return layout_; }

  // A file whose data fills ceil(size / cluster_size) clusters (none for empty data). The name
  // is 8.3 text ("map.bin", "EGCTILES.BIN"), stored with its letters as given and padded
  // with spaces; its first byte is stored as it stands (so "\x05X" stores 0x05).
  FdiPlacement add_file(std::string_view name, std::span<const std::uint8_t> data,
                        const FdiEntryOptions& options = {});
  FdiPlacement add_file(FdiDir dir, std::string_view name, std::span<const std::uint8_t> data,
                        const FdiEntryOptions& options = {});

  // A subdirectory of `clusters` clusters (attribute 0x10), beginning with its "." and ".."
  // entries. Its entry's size defaults to the clusters' bytes, which lets a search examine
  // every entry in them.
  FdiDir add_subdirectory(FdiDir parent, std::string_view name, int clusters = 1,
                          const FdiEntryOptions& options = {});
  [[nodiscard]] const FdiPlacement& subdirectory_placement(FdiDir dir) const;

  // An entry of a deleted file: the name with its first byte replaced by 0xE5.
  std::size_t add_deleted_entry(FdiDir dir, std::string_view name);
  // A never-used entry (first byte 0) that still takes its slot, so later entries follow it.
  std::size_t add_unused_entry(FdiDir dir);
  // A volume label in the root directory (attribute 0x08, no clusters) and in the boot
  // sector's extended BPB, as a formatter writes it (the boot sector says "NO NAME" without).
  std::size_t add_volume_label(std::string_view label);
  // Any 32 bytes as the next entry; returns its offset in the volume.
  std::size_t add_raw_entry(FdiDir dir, const std::array<std::uint8_t, 32>& entry);

  // Sets a FAT entry (0 to cluster_count + 1) to a 12-bit value in both copies.
  void set_fat_entry(std::int32_t cluster, std::uint16_t value);
  [[nodiscard]] std::uint16_t fat_entry(std::int32_t cluster) const;

  // The whole FDI file: the header, then the volume.
  [[nodiscard]] std::vector<std::uint8_t> build() const;
  // The volume alone, for opening with a volume offset of 0.
  [[nodiscard]] std::vector<std::uint8_t> build_volume() const;
  // Writes build() to a host file; throws std::runtime_error when that fails.
  void write(const std::filesystem::path& path) const;

 private:
  struct Directory {
    std::vector<std::int32_t> clusters;  // empty for the root
    std::size_t used_entries = 0;
    std::size_t capacity = 0;
  };

  std::vector<std::int32_t> allocate_chain(std::size_t count, bool fragmented);
  std::size_t next_entry_offset(FdiDir dir);
  FdiPlacement place_entry(FdiDir dir, std::string_view name, std::size_t cluster_count,
                           std::uint32_t natural_size, std::uint8_t natural_attributes,
                           const FdiEntryOptions& options);
  void write_chain_data(const std::vector<std::int32_t>& clusters,
                        std::span<const std::uint8_t> data);

  FdiLayout layout_;
  std::vector<std::uint8_t> volume_;  // FAT sectors are left blank until build
  std::vector<std::uint16_t> fat_;
  std::int32_t next_free_cluster_ = 2;
  std::vector<Directory> directories_;
  std::vector<FdiPlacement> subdirectory_placements_;  // index - 1 of each FdiDir
};

// The 11 stored name bytes of an 8.3 text name: letters as given, padded with spaces.
[[nodiscard]] std::array<std::uint8_t, 11> fdi_entry_name(std::string_view name);
