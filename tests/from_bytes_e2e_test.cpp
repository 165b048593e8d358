// Everything the programs make from the game data, made again from bytes in memory through the
// libraries alone: the four maps of each edition, the tile sheets, the Tiled export and an
// import of edited maps. The bytes must be the programs' own, and the work in memory must touch
// no file: while it runs, the process may not open a single one.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo/demo_files.h"
#include "edition/edition.h"
#include "edition/game_map.h"
#include "maprender/canvas.h"
#include "maprender/draw_continents.h"
#include "maprender/map_writer.h"
#include "testsupport/file_bytes.h"
#include "testsupport/map_outputs.h"
#include "testsupport/run_program.h"
#include "testsupport/temp_dir.h"
#include "tiled/tiled_folder.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Folder = std::map<std::string, Bytes>;
using Lines = std::vector<std::string>;

Bytes bytes_of(const ByteBuffer& buffer) {
  return Bytes(buffer.begin(), buffer.end());
}

Bytes bytes_of(std::span<const std::uint8_t> span) {
  return Bytes(span.begin(), span.end());
}

void run(const char* env_name, const char* built_path, const std::vector<std::string>& arguments,
         const fs::path& work_dir, std::string* out = nullptr) {
  std::vector<std::string> command = tool_command(env_name, built_path);
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProgramResult result = run_program(command, work_dir, "");
  ASSERT_EQ(result.exit_status, 0) << result.out;
  if (out != nullptr) *out = result.out;
}

Folder read_folder(const fs::path& folder) {
  Folder files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
  }
  return files;
}

// While alive, the process cannot open a file: every descriptor from the lowest one free now
// is beyond its limit. Standard output, captured by the test before, stays open. Not in force
// under the sanitizers, whose own checks open pipes (a vptr check reads memory through one), nor
// on Windows; the Linux Release build keeps the jobs to it.
class NoNewFiles {
 public:
  NoNewFiles() {
#if !defined(_WIN32) && !defined(MOSAIC_SANITIZED)
    if (getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    rlim_t lowest_free = 0;
    while (lowest_free < saved_.rlim_cur && is_open_descriptor(static_cast<int>(lowest_free)))
      ++lowest_free;
    rlimit limited = saved_;
    limited.rlim_cur = lowest_free;
    active_ = setrlimit(RLIMIT_NOFILE, &limited) == 0;
#endif
  }
  ~NoNewFiles() {
#if !defined(_WIN32) && !defined(MOSAIC_SANITIZED)
    if (active_) setrlimit(RLIMIT_NOFILE, &saved_);
#endif
  }
  NoNewFiles(const NoNewFiles&) = delete;
  NoNewFiles& operator=(const NoNewFiles&) = delete;

  [[nodiscard]] bool active() const {
    return active_;
  }

 private:
#if !defined(_WIN32) && !defined(MOSAIC_SANITIZED)
  static bool is_open_descriptor(int fd) {
    return dup2(fd, fd) == fd;
  }
  rlimit saved_{};
#endif
  bool active_ = false;
};

// A copy of an exported folder with a few cells drawn with other codes' tiles: a cell of each
// continent, and both cells of one MAP.BIN byte in the first.
Folder edit_maps(const Folder& exported, GameEdition edition) {
  const CellToTile& table = *edition_traits(edition).cell_to_tile;
  Folder edited = exported;
  const struct {
    int continent, x, y, code;
  } edits[] = {{0, 10, 20, 5}, {0, 11, 20, 2}, {1, 0, 0, 9}, {2, 83, 77, 15}, {3, 40, 39, 8}};
  for (const auto& edit : edits) {
    Bytes& file = edited.at(kTiledMapFiles[static_cast<std::size_t>(edit.continent)]);
    nlohmann::json tiled_map = nlohmann::json::parse(file);
    tiled_map["layers"][0]["data"][static_cast<std::size_t>(edit.y * 84 + edit.x)] =
        table[static_cast<std::size_t>(edit.code)] + 1;
    const std::string text = tiled_map.dump();
    file.assign(text.begin(), text.end());
  }
  return edited;
}

// What the programs wrote, and what the libraries make from the same bytes in memory.
struct Outputs {
  std::map<std::string, Folder> folders;  // by what made them
  std::map<std::string, std::string> lines;
};

class FromBytesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    demo_ = new DemoFiles(make_demo_files());
    programs_ = new Outputs;
    const TempDir work;
    ASSERT_EQ(write_demo_files(*demo_, work.path() / "game"), "");
    const std::string image = (work.path() / "game" / kDemoImageName).string();
    const std::string data = (work.path() / "game" / kDemoDataDirName).string();
    for (const char* folder : {"fd", "dir", "sheets", "pc98", "dos"})
      fs::create_directories(work.path() / folder);

    run("FDMOSAIC_PROGRAM", FDMOSAIC_BUILT_PATH, {"--overwrite", "-d", image}, work.path() / "fd",
        &programs_->lines["pc98 maps"]);
    run("DIRMOSAIC_PROGRAM", DIRMOSAIC_BUILT_PATH, {"--overwrite", data}, work.path() / "dir",
        &programs_->lines["dos maps"]);
    run("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH, {"-d", image, "egc.bmp"},
        work.path() / "sheets", &programs_->lines["pc98 sheet"]);
    run("SHAPESHEET_PROGRAM", SHAPESHEET_BUILT_PATH, {"--data", data, "ega.bmp"},
        work.path() / "sheets", &programs_->lines["dos sheet"]);
    run("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH, {"export", "-d", image, "pc98"}, work.path(),
        &programs_->lines["pc98 export"]);
    run("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH, {"export", "--data", data, "dos"}, work.path(),
        &programs_->lines["dos export"]);
    programs_->folders["pc98 maps"] = read_folder(work.path() / "fd");
    programs_->folders["dos maps"] = read_folder(work.path() / "dir");
    programs_->folders["sheets"] = read_folder(work.path() / "sheets");
    programs_->folders["pc98 export"] = read_folder(work.path() / "pc98");
    programs_->folders["dos export"] = read_folder(work.path() / "dos");

    // The edited maps imported into copies of the game data.
    for (const auto& [edition, name] :
         {std::pair{GameEdition::kPc98, "pc98"}, std::pair{GameEdition::kDos, "dos"}}) {
      const fs::path folder = work.path() / (std::string(name) + "-edited");
      fs::create_directories(folder);
      for (const auto& [file, bytes] :
           edit_maps(programs_->folders[std::string(name) + " export"], edition))
        write_file(folder / file, bytes);
    }
    fs::create_directories(work.path() / "copy" / "data");
    write_file(work.path() / "copy" / kDemoImageName, demo_->disk_image);
    write_file(work.path() / "copy" / "data" / "MAP.BIN", demo_->map_file);
    write_file(work.path() / "copy" / "data" / "EGATILES.BIN", demo_->ega_tile_file);
    run("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH,
        {"import", "--overwrite", "-d", (work.path() / "copy" / kDemoImageName).string(),
         "pc98-edited"},
        work.path(), &programs_->lines["pc98 import"]);
    run("MAPEDIT_PROGRAM", MAPEDIT_BUILT_PATH,
        {"import", "--overwrite", "--data", (work.path() / "copy" / "data").string(), "dos-edited"},
        work.path(), &programs_->lines["dos import"]);
    programs_->folders["pc98 import"] = {
        {kDemoImageName, read_file(work.path() / "copy" / kDemoImageName)}};
    programs_->folders["dos import"] = {
        {"MAP.BIN", read_file(work.path() / "copy" / "data" / "MAP.BIN")}};
  }

  static void TearDownTestSuite() {
    delete demo_;
    delete programs_;
  }

  static EditionBytes game_data(GameEdition edition) {
    EditionBytes data;
    data.edition = edition;
    data.disk_image = demo_->disk_image;
    data.disk_image_name = kDemoImageName;
    data.map_file = demo_->map_file;
    data.map_file_name = "MAP.BIN";
    data.tiles_file = demo_->ega_tile_file;
    data.tiles_file_name = "EGATILES.BIN";
    return data;
  }

  static DemoFiles* demo_;
  static Outputs* programs_;
};

DemoFiles* FromBytesTest::demo_ = nullptr;
Outputs* FromBytesTest::programs_ = nullptr;

// The map tools' run: tiles, canvas, maps, then the four files.
void draw_maps(const EditionBytes& data, Folder& files) {
  ShapeSet shapes;
  Bitmap canvas;
  MapData maps{};
  std::array<ByteBuffer, kContinentCount> bitmaps;
  if (load_map_tiles(data, {}, nullptr, shapes) < 0 || make_canvas(canvas, shapes) < 0 ||
      read_edition_map(data, maps) < 0 ||
      draw_continent_bitmaps(canvas, shapes, maps, *edition_traits(data.edition).cell_to_tile,
                             bitmaps) < 0) {
    return;
  }
  for (std::size_t i = 0; i < bitmaps.size(); ++i)
    files[continents[i].file_name] = bytes_of(bitmaps[i]);
}

// shapesheet's sheet of the edition's own tiles.
Bytes make_sheet(const EditionBytes& data) {
  ShapeSet tiles;
  Bitmap sheet;
  ByteBuffer file;
  if (make_edition_sheet(data, tiles, sheet) < 0 || encode_map_bitmap(sheet, file) < 0) return {};
  return bytes_of(file);
}

// mapedit's export: the edition's tiles and MAP.BIN's maps as a folder of Tiled files.
void export_maps(const EditionBytes& data, Folder& files) {
  (void)export_tiled_folder(data, [&files](const TiledFile& file) {
    files[file.name] = bytes_of(file.bytes);
    return 0;
  });
}

// mapedit's import: the edited folder's maps into MAP.BIN, and the file that goes back.
Bytes import_maps(const EditionBytes& data, const Folder& edited) {
  const TextFileSource source = [&edited](const std::string& path, std::string& text) {
    const auto found = edited.find(path);
    if (found == edited.end()) return -1;
    text.assign(found->second.begin(), found->second.end());
    return 0;
  };
  GameMap game_map;
  if (import_tiled_folder(data, "", source, game_map) < 0) return {};
  return bytes_of(game_map_file(game_map));
}

TEST_F(FromBytesTest, MakesTheProgramsFilesWithoutTouchingAFile) {
  const EditionBytes pc98 = game_data(GameEdition::kPc98);
  const EditionBytes dos = game_data(GameEdition::kDos);
  const Folder pc98_edited = edit_maps(programs_->folders.at("pc98 export"), GameEdition::kPc98);
  const Folder dos_edited = edit_maps(programs_->folders.at("dos export"), GameEdition::kDos);

  Outputs memory;
  bool files_closed = true;
  // Each job with its output captured; the capture's file is opened before files are closed.
  const auto in_memory = [&memory, &files_closed](const char* name,
                                                  const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    {
      const NoNewFiles closed;
      files_closed = files_closed && closed.active();
      work();
    }
    memory.lines[name] = testing::internal::GetCapturedStdout();
  };
  in_memory("pc98 maps", [&] { draw_maps(pc98, memory.folders["pc98 maps"]); });
  in_memory("dos maps", [&] { draw_maps(dos, memory.folders["dos maps"]); });
  in_memory("pc98 sheet", [&] { memory.folders["sheets"]["egc.bmp"] = make_sheet(pc98); });
  in_memory("dos sheet", [&] { memory.folders["sheets"]["ega.bmp"] = make_sheet(dos); });
  in_memory("pc98 export", [&] { export_maps(pc98, memory.folders["pc98 export"]); });
  in_memory("dos export", [&] { export_maps(dos, memory.folders["dos export"]); });
  in_memory("pc98 import", [&] {
    memory.folders["pc98 import"][kDemoImageName] = import_maps(pc98, pc98_edited);
  });
  in_memory("dos import",
            [&] { memory.folders["dos import"]["MAP.BIN"] = import_maps(dos, dos_edited); });
#if !defined(_WIN32) && !defined(MOSAIC_SANITIZED)
  EXPECT_TRUE(files_closed) << "the limit on open files could not be set";
#endif

  for (const auto& [job, files] : programs_->folders) {
    SCOPED_TRACE(job);
    ASSERT_EQ(memory.folders.at(job).size(), files.size());
    for (const auto& [name, bytes] : files) {
      ASSERT_EQ(memory.folders.at(job).count(name), 1U) << name;
      EXPECT_TRUE(memory.folders.at(job).at(name) == bytes) << name << " differs";
    }
  }
  // The progress lines are the programs' own, up to the import's last, which names the file
  // that the program replaced on the host.
  for (const char* job : {"pc98 maps", "dos maps", "pc98 sheet", "dos sheet", "pc98 export",
                          "dos export", "pc98 import", "dos import"}) {
    Lines program_lines = split_lines(programs_->lines.at(job));
    if (std::string(job).find("import") != std::string::npos) program_lines.pop_back();
    EXPECT_EQ(split_lines(memory.lines.at(job)), program_lines) << job;
  }
  // The edits are in what goes back: the imported game data differs from the original.
  EXPECT_NE(programs_->folders.at("pc98 import").at(kDemoImageName), demo_->disk_image);
  EXPECT_NE(programs_->folders.at("dos import").at("MAP.BIN"), demo_->map_file);
}

}  // namespace
