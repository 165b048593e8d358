/*
 * Builds a FAT12 floppy volume in memory and puts a header in front of it to make an FDI image.
 * The constructor formats the volume; each added file or directory then takes clusters, links them
 * in fat_, and writes its entry and data straight into volume_. The FAT stays unpacked in fat_
 * until build_volume packs it into a copy, so links can be changed up to that point. Clusters and
 * directory slots are handed out in call order and never given back, so the order of the add calls
 * decides the layout.
 */
#include "testsupport/fdi_builder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/file_bytes.h"

namespace {

constexpr std::size_t kEntryBytes = 32;
constexpr std::uint8_t kDataFill = 0xF6;  // what a fresh format leaves in the data area
constexpr std::uint16_t kEndOfChain = 0xFFF;
constexpr std::uint8_t kAttributeArchive = 0x20;
constexpr std::uint8_t kAttributeDirectory = 0x10;
constexpr std::uint8_t kAttributeVolumeLabel = 0x08;

// Keeps only the low 16 bits of value, which put32 relies on when it passes its whole value for
// the lower half.
void put16(std::vector<std::uint8_t>& bytes, std::size_t pos, std::uint32_t value) {
  bytes[pos] = static_cast<std::uint8_t>(value);
  bytes[pos + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t pos, std::uint32_t value) {
  put16(bytes, pos, value);
  put16(bytes, pos + 2, value >> 16);
}

// Adds no padding or terminator, so a caller whose field is wider must pass text already padded
// with spaces.
void put_text(std::vector<std::uint8_t>& bytes, std::size_t pos, std::string_view text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos));
}

std::size_t to_size(std::int32_t value) {
  return static_cast<std::size_t>(value);
}

// Where the extended BPB keeps the volume label: 11 bytes, padded with spaces.
constexpr std::size_t kBootLabelOffset = 43;

// Boot sector with a jump, an OEM name, a BPB and extended BPB that describe the layout, a
// halting loop as boot code and the 0x55AA signature.
void write_boot_sector(std::vector<std::uint8_t>& volume, const FdiLayout& layout) {
  volume[0] = 0xEB;  // jmp short 0x3E
  volume[1] = 0x3C;
  volume[2] = 0x90;  // nop
  put_text(volume, 3, "ORVTEST ");
  put16(volume, 11, static_cast<std::uint32_t>(layout.sector_size));
  volume[13] = static_cast<std::uint8_t>(layout.sectors_per_cluster);
  put16(volume, 14, static_cast<std::uint32_t>(layout.fat_start));  // reserved sectors
  volume[16] = 2;                                                   // FAT copies
  put16(volume, 17, static_cast<std::uint32_t>(layout.root_dir_entries));
  put16(volume, 19, static_cast<std::uint32_t>(layout.total_sectors));
  volume[21] = layout.media;
  put16(volume, 22, static_cast<std::uint32_t>(layout.fat_sectors));
  put16(volume, 24, static_cast<std::uint32_t>(layout.sectors_per_track));
  put16(volume, 26, static_cast<std::uint32_t>(layout.heads));
  put32(volume, 28, 0);           // hidden sectors
  put32(volume, 32, 0);           // 32-bit total sectors: the 16-bit field holds it
  volume[36] = 0x00;              // drive number
  volume[38] = 0x29;              // extended BPB present
  put32(volume, 39, 0x19900517);  // volume serial number
  put_text(volume, kBootLabelOffset, "NO NAME    ");  // until add_volume_label names it
  put_text(volume, 54, "FAT12   ");
  // The jump at byte 0 lands here: 2 + 0x3C = 62. The displacement 0xFE is -2, which leads back to
  // this same instruction.
  volume[62] = 0xEB;  // jmp $
  volume[63] = 0xFE;
  // The signature sits at 510 for 1024-byte sectors too, not at the sector's end.
  volume[510] = 0x55;
  volume[511] = 0xAA;
}

// Packs 12-bit entries two to three bytes, the even entry in the low bits.
void pack_fat12(const std::vector<std::uint16_t>& fat, std::vector<std::uint8_t>& bytes,
                std::size_t pos) {
  // Entries 0xFF9 and 0xFFF form the group 0xFFFFF9, stored as F9 FF FF; 3 and 4 form 0x004003,
  // stored as 03 40 00. With an odd number of entries, as the 1232-sector layout has, the last one
  // writes two bytes only.
  for (std::size_t i = 0; i < fat.size(); i += 2) {
    const std::uint32_t low = fat[i];
    const std::uint32_t high = i + 1 < fat.size() ? fat[i + 1] : 0;
    const std::uint32_t group = low | high << 12;
    const std::size_t at = pos + i / 2 * 3;
    bytes[at] = static_cast<std::uint8_t>(group);
    bytes[at + 1] = static_cast<std::uint8_t>(group >> 8);
    if (i + 1 < fat.size()) bytes[at + 2] = static_cast<std::uint8_t>(group >> 16);
  }
}

}  // namespace

std::size_t FdiLayout::cluster_offset(std::int32_t cluster) const {
  // Cluster numbers start at 2, the first cluster of the data area. With 1440 sectors, cluster 5
  // starts at sector 14 + 3 * 2 = 20, byte 10240 of the volume.
  return to_size(data_start + (cluster - 2) * sectors_per_cluster) * to_size(sector_size);
}

FdiLayout fdi_layout(FdiGeometry geometry) {
  FdiLayout layout{};
  // The values are positional and depend on each other: with 1440 sectors, one reserved sector and
  // two FATs of 3 put the root directory at sector 7, and its 112 entries of 32 bytes fill 7
  // sectors, so data starts at 14. Change one and the later starts must follow.
  switch (geometry) {
    case FdiGeometry::k1232Sectors:
      layout = {77, 2, 8, 1024, 1232, 1, 2, 5, 192, 6, 11, 1, 0, 0xFE};
      break;
    case FdiGeometry::k1440Sectors:
      layout = {80, 2, 9, 512, 1440, 1, 3, 7, 112, 7, 14, 2, 0, 0xF9};
      break;
    case FdiGeometry::k1280Sectors:
      layout = {80, 2, 8, 512, 1280, 1, 2, 5, 112, 7, 12, 2, 0, 0xFB};
      break;
  }
  // Worked out here for all layouts: (1440 - 14) / 2 = 713 clusters, numbered 2 to 714.
  layout.cluster_count = (layout.total_sectors - layout.data_start) / layout.sectors_per_cluster;
  return layout;
}

std::size_t fdi_image_length(FdiGeometry geometry) {
  return kFdiHeaderBytes + fdi_layout(geometry).volume_size();
}

// Splits at the first dot and pads both parts with spaces, so README.TXT becomes "README  TXT".
// Letters are stored as given, without conversion to upper case, and a name without a dot gets a
// blank extension.
std::array<std::uint8_t, 11> fdi_entry_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.size() > 8 || extension.size() > 3) {
    throw std::invalid_argument("not an 8.3 name: " + std::string(name));
  }
  std::array<std::uint8_t, 11> stored{};
  stored.fill(' ');
  std::copy(base.begin(), base.end(), stored.begin());
  std::copy(extension.begin(), extension.end(), stored.begin() + 8);
  return stored;
}

// volume_ and fat_ are sized from layout_, so the class must declare layout_ before them. The
// zeros left ahead of the data area make the root directory start out empty. fat_ has two entries
// more than there are clusters, so that a cluster number is its index.
FdiBuilder::FdiBuilder(FdiGeometry geometry)
    : layout_(fdi_layout(geometry)),
      volume_(layout_.volume_size(), 0),
      fat_(to_size(layout_.cluster_count + 2), 0) {
  write_boot_sector(volume_, layout_);
  const std::size_t data_begin = to_size(layout_.data_start) * to_size(layout_.sector_size);
  std::fill(volume_.begin() + static_cast<std::ptrdiff_t>(data_begin), volume_.end(), kDataFill);
  // Entries 0 and 1 carry the media byte and an end mark; they name no data.
  fat_[0] = static_cast<std::uint16_t>(0xF00 | layout_.media);
  fat_[1] = kEndOfChain;
  // The root is directory 0, and its empty cluster list is what tells next_entry_offset to use the
  // fixed root area.
  directories_.push_back(Directory{{}, 0, to_size(layout_.root_dir_entries)});
}

// Reserves clusters and links them in fat_, returning them in chain order. A fragmented chain runs
// backwards with gaps: 3 clusters from a next free cluster of 2 give 6, 4, 2, leave 3 and 5 marked
// free, and move the next free cluster to 7. A single cluster comes out the same either way.
std::vector<std::int32_t> FdiBuilder::allocate_chain(std::size_t count, bool fragmented) {
  std::vector<std::int32_t> clusters;
  // Without this return, count - 1 would wrap below.
  if (count == 0) return clusters;
  const std::int32_t step = fragmented ? 2 : 1;
  const std::int32_t span = static_cast<std::int32_t>(count - 1) * step + 1;
  // The highest valid number is cluster_count + 1. Throwing here leaves the FAT and the next free
  // cluster untouched.
  if (next_free_cluster_ + span - 1 > layout_.cluster_count + 1) {
    throw std::length_error("the volume has no room for " + std::to_string(count) + " clusters");
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t offset = static_cast<std::int32_t>(i) * step;
    clusters.push_back(fragmented ? next_free_cluster_ + span - 1 - offset
                                  : next_free_cluster_ + offset);
  }
  next_free_cluster_ += span;
  for (std::size_t i = 0; i < count; ++i) {
    fat_[to_size(clusters[i])] =
        i + 1 < count ? static_cast<std::uint16_t>(clusters[i + 1]) : kEndOfChain;
  }
  return clusters;
}

// Claims the next slot of a directory and returns its byte offset in the volume. Each call uses up
// a slot, so it must be followed by a write.
std::size_t FdiBuilder::next_entry_offset(FdiDir dir) {
  Directory& directory = directories_.at(static_cast<std::size_t>(dir.index));
  // Also catches a subdirectory made with no clusters: its capacity is 0, so it throws here and is
  // not taken for the root by the empty-list test below.
  if (directory.used_entries >= directory.capacity) {
    throw std::length_error("directory full");
  }
  const std::size_t slot = directory.used_entries++;
  if (directory.clusters.empty()) {
    return to_size(layout_.root_dir_start) * to_size(layout_.sector_size) + slot * kEntryBytes;
  }
  const std::size_t per_cluster = to_size(layout_.cluster_size()) / kEntryBytes;
  // With 1024-byte clusters, 32 entries fit in each, so slot 40 is entry 8 of the directory's
  // second cluster, 256 bytes in.
  return layout_.cluster_offset(directory.clusters[slot / per_cluster]) +
         slot % per_cluster * kEntryBytes;
}

FdiPlacement FdiBuilder::place_entry(FdiDir dir, std::string_view name, std::size_t cluster_count,
                                     std::uint32_t natural_size, std::uint8_t natural_attributes,
                                     const FdiEntryOptions& options) {
  // Converted first, so that a bad name throws before any cluster is taken.
  const std::array<std::uint8_t, 11> stored_name = fdi_entry_name(name);
  FdiPlacement placement;
  placement.clusters = allocate_chain(cluster_count, options.fragmented);
  if (options.chain_break) {
    // Only the FAT link changes: placement.clusters keeps the full chain, so add_file still writes
    // data to the clusters past the break. A position beyond the chain throws.
    set_fat_entry(placement.clusters.at(options.chain_break->position), options.chain_break->link);
  }
  // An override reaches the directory entry alone, not the allocation. An empty file stores 0,
  // which FAT uses for no cluster.
  const std::uint32_t first_cluster =
      options.first_cluster.value_or(placement.clusters.empty() ? 0 : placement.clusters[0]);

  std::array<std::uint8_t, 32> entry{};
  std::copy(stored_name.begin(), stored_name.end(), entry.begin());
  entry[11] = options.attributes.value_or(natural_attributes);
  const auto store16 = [&entry](std::size_t pos, std::uint32_t value) {
    entry[pos] = static_cast<std::uint8_t>(value);
    entry[pos + 1] = static_cast<std::uint8_t>(value >> 8);
  };
  store16(22, options.time);
  store16(24, options.date);
  store16(26, first_cluster);
  // A size override likewise leaves the cluster count and the data as they are, so entry and chain
  // can disagree on purpose.
  const std::uint32_t size = options.size.value_or(natural_size);
  store16(28, size);
  store16(30, size >> 16);
  placement.entry_offset = add_raw_entry(dir, entry);
  return placement;
}

// Spreads data over the clusters in chain order; 1500 bytes in 1024-byte clusters are split into
// 1024 and 476, and the rest of the last cluster keeps its earlier fill. The chain must be no
// longer than the data needs, or the subtraction below would wrap.
void FdiBuilder::write_chain_data(const std::vector<std::int32_t>& clusters,
                                  std::span<const std::uint8_t> data) {
  const std::size_t cluster_bytes = to_size(layout_.cluster_size());
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    const std::span<const std::uint8_t> part =
        data.subspan(i * cluster_bytes, std::min(cluster_bytes, data.size() - i * cluster_bytes));
    std::copy(part.begin(), part.end(),
              volume_.begin() + static_cast<std::ptrdiff_t>(layout_.cluster_offset(clusters[i])));
  }
}

FdiPlacement FdiBuilder::add_file(std::string_view name, std::span<const std::uint8_t> data,
                                  const FdiEntryOptions& options) {
  return add_file(kFdiRoot, name, data, options);
}

FdiPlacement FdiBuilder::add_file(FdiDir dir, std::string_view name,
                                  std::span<const std::uint8_t> data,
                                  const FdiEntryOptions& options) {
  const std::size_t cluster_bytes = to_size(layout_.cluster_size());
  // Rounds up to whole clusters; empty data takes none.
  FdiPlacement placement =
      place_entry(dir, name, (data.size() + cluster_bytes - 1) / cluster_bytes,
                  static_cast<std::uint32_t>(data.size()), kAttributeArchive, options);
  write_chain_data(placement.clusters, data);
  return placement;
}

FdiDir FdiBuilder::add_subdirectory(FdiDir parent, std::string_view name, int clusters,
                                    const FdiEntryOptions& options) {
  const std::size_t count = to_size(clusters);
  const std::size_t cluster_bytes = to_size(layout_.cluster_size());
  FdiPlacement placement =
      place_entry(parent, name, count, static_cast<std::uint32_t>(count * cluster_bytes),
                  kAttributeDirectory, options);
  // A directory's clusters start as never-used entries.
  for (const std::int32_t cluster : placement.clusters) {
    // Clears the data fill, whose non-zero bytes would otherwise read as directory entries.
    const auto begin =
        volume_.begin() + static_cast<std::ptrdiff_t>(layout_.cluster_offset(cluster));
    std::fill(begin, begin + static_cast<std::ptrdiff_t>(cluster_bytes), 0);
  }
  // This reference must be used up before the push_back below, which may move the vector's
  // elements and leave it dangling.
  const Directory& parent_dir = directories_.at(static_cast<std::size_t>(parent.index));
  // A parent that is the root has no clusters, and 0 is how FAT writes the root in a ".." entry.
  const std::int32_t parent_cluster = parent_dir.clusters.empty() ? 0 : parent_dir.clusters[0];
  const std::int32_t own_cluster = placement.clusters.empty() ? 0 : placement.clusters[0];

  // One 1024-byte cluster gives a capacity of 32 entries, of which "." and ".." take two.
  directories_.push_back(Directory{placement.clusters, 0, count * cluster_bytes / kEntryBytes});
  // Pushed in step with directories_, so the placement of directory n is at n - 1;
  // subdirectory_placement depends on this.
  subdirectory_placements_.push_back(placement);
  const FdiDir dir{static_cast<int>(directories_.size() - 1)};
  // Without clusters there is no room even for the dot entries; the entry in the parent stays, and
  // adding to the returned directory throws.
  if (count == 0) return dir;

  // The "." and ".." entries that every subdirectory begins with.
  for (const auto& [dots, cluster] :
       {std::pair<std::string_view, std::int32_t>{".", own_cluster}, {"..", parent_cluster}}) {
    std::array<std::uint8_t, 32> entry{};
    // Filled by hand, since fdi_entry_name would split at the dot and store "." as blanks.
    std::fill(entry.begin(), entry.begin() + 11, ' ');
    std::copy(dots.begin(), dots.end(), entry.begin());
    entry[11] = kAttributeDirectory;
    entry[26] = static_cast<std::uint8_t>(cluster);
    entry[27] = static_cast<std::uint8_t>(cluster >> 8);
    add_raw_entry(dir, entry);
  }
  return dir;
}

// The root has no placement: its index 0 becomes -1, wraps to a huge value and makes at() throw.
const FdiPlacement& FdiBuilder::subdirectory_placement(FdiDir dir) const {
  return subdirectory_placements_.at(static_cast<std::size_t>(dir.index - 1));
}

std::size_t FdiBuilder::add_deleted_entry(FdiDir dir, std::string_view name) {
  std::array<std::uint8_t, 32> entry{};
  const std::array<std::uint8_t, 11> stored_name = fdi_entry_name(name);
  std::copy(stored_name.begin(), stored_name.end(), entry.begin());
  // The deletion mark replaces the first character; the rest of the name stays. The entry has size
  // 0 and no clusters.
  entry[0] = 0xE5;
  entry[11] = kAttributeArchive;
  return add_raw_entry(dir, entry);
}

// An entry whose first byte is 0 marks the end of a FAT directory. The slot is used up, so entries
// added afterwards lie behind that mark.
std::size_t FdiBuilder::add_unused_entry(FdiDir dir) {
  return add_raw_entry(dir, {});
}

// Stores the label as a root entry and in the boot sector. Only the length is checked, and a dot
// is kept as a plain character. A second call adds another entry but overwrites the boot sector's
// copy.
std::size_t FdiBuilder::add_volume_label(std::string_view label) {
  if (label.size() > 11) throw std::invalid_argument("volume label longer than 11 bytes");
  std::array<std::uint8_t, 32> entry{};
  std::fill(entry.begin(), entry.begin() + 11, ' ');
  std::copy(label.begin(), label.end(), entry.begin());
  entry[11] = kAttributeVolumeLabel;
  // The extended BPB's copy, which FAT checkers compare with the directory's.
  std::copy(entry.begin(), entry.begin() + 11,
            volume_.begin() + static_cast<std::ptrdiff_t>(kBootLabelOffset));
  return add_raw_entry(kFdiRoot, entry);
}

// Writes the 32 bytes unchecked into the next slot. The offset returned counts from the start of
// the volume; add kFdiHeaderBytes to find the entry in the output of build.
std::size_t FdiBuilder::add_raw_entry(FdiDir dir, const std::array<std::uint8_t, 32>& entry) {
  const std::size_t offset = next_entry_offset(dir);
  std::copy(entry.begin(), entry.end(), volume_.begin() + static_cast<std::ptrdiff_t>(offset));
  return offset;
}

void FdiBuilder::set_fat_entry(std::int32_t cluster, std::uint16_t value) {
  // Entries 0 and 1 may be changed too. A value above 0xFFF would spill into the neighbouring
  // entry when pack_fat12 joins the pair.
  if (cluster < 0 || cluster > layout_.cluster_count + 1 || value > 0xFFF) {
    throw std::invalid_argument("FAT entry out of range");
  }
  fat_[to_size(cluster)] = value;
}

std::uint16_t FdiBuilder::fat_entry(std::int32_t cluster) const {
  return fat_.at(to_size(cluster));
}

// Works on a copy, so the builder can be added to and built again afterwards. Both FAT copies are
// packed from the same entries and come out identical.
std::vector<std::uint8_t> FdiBuilder::build_volume() const {
  std::vector<std::uint8_t> volume = volume_;
  const std::size_t fat_bytes = to_size(layout_.fat_sectors) * to_size(layout_.sector_size);
  const std::size_t first_copy = to_size(layout_.fat_start) * to_size(layout_.sector_size);
  pack_fat12(fat_, volume, first_copy);
  pack_fat12(fat_, volume, first_copy + fat_bytes);
  return volume;
}

std::vector<std::uint8_t> FdiBuilder::build() const {
  // The header is never read by the tools: any bytes do, and non-zero ones show that.
  std::vector<std::uint8_t> image(kFdiHeaderBytes);
  for (std::size_t i = 0; i < image.size(); ++i) {
    // The remainder is 0 to 254, so adding 1 gives 1 to 255 and never zero; the first two bytes
    // are 12 and 49.
    image[i] = static_cast<std::uint8_t>((i * 37 + 11) % 255 + 1);
  }
  const std::vector<std::uint8_t> volume = build_volume();
  image.insert(image.end(), volume.begin(), volume.end());
  return image;
}

void FdiBuilder::write(const std::filesystem::path& path) const {
  write_file(path, build());
}
