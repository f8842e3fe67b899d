// The run driver. Glue only: it checks the argument, has the search list every
// descriptor below the dropped folder, builds the manifest record with one
// entry per descriptor (`import_json` reads each one), has `export_json` write
// new.upluginmanifest into the folder's parent and waits for Enter. A failure
// anywhere ends the run with the error report and exit status 1.
#include <string>
#include <string_view>
#include <utility>

#include "driver.hpp"

#include "encoding/decode_text.hpp"
#include "failure.hpp"
#include "json_text.hpp"
#include "manifest_file.hpp"
#include "manifest_path.hpp"
#include "path.hpp"
#include "platform/console.hpp"
#include "platform/filesystem.hpp"
#include "relaxed_json/decode.hpp"
#include "search.hpp"
#include "unicode.hpp"
#include "value.hpp"

namespace um {
namespace {

constexpr const char* kNoInput =
    "No input provided. Please drag and drop extracted UE4 folder onto program.";
constexpr const char32_t* kEmptyWarning =
    U"Uplugin file is empty? May not have extracted properly.";
constexpr const char32_t* kWrittenPrefix = U"Json file written to ";
constexpr const char32_t* kPrompt = U"Export complete! Press enter to exit. ";
constexpr const char32_t* kManifestName = U"new.upluginmanifest";

// Runs `step`, recording on a failure that passes through it where it arose.
template <class Step>
auto noting(const std::string& where, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (Failure& failure) {
    failure.add_context(where);
    throw;
  }
}

/// The Descriptor value of one descriptor file: an empty object (after the
/// warning) for a file of size 0, else its bytes decoded in the encoding the
/// detector names and read as relaxed JSON while the file is open.
Value import_json(FileSystem& fs, Console& console, const Path& target) {
  const Path import_file = target;
  if (fs.file_size(target.text()) == 0) {
    console.write_line(kEmptyWarning);
    return Object{};
  }
  std::unique_ptr<InputFile> input_file = fs.open_read(import_file.text());
  std::string my_file = input_file->read_all();
  const std::optional<std::string> my_encode = encoding::detect(my_file);
  const encoding::Text text = encoding::decode_text_with(my_encode, my_file);
  std::string().swap(my_file);  // the bytes are not needed once decoded
  Value json_array = text.is_narrow() ? relaxed_json::decode(text.narrow_units())
                                      : relaxed_json::decode(text.wide_units());
  input_file->close();
  return json_array;
}

/// Writes the manifest record as UTF-16 JSON text to `target`, then names it.
/// The text is first walked without being kept, so that a value it cannot
/// hold fails before the file is opened; the file's bytes are then written
/// straight from the record, chunk by chunk, never held whole. Only a text
/// that UTF-16 cannot encode is made as code points, for manifest_file_bytes
/// to report where it fails.
void export_json(FileSystem& fs, Console& console, const Path& target, const Value& data) {
  const bool encodable = noting("in export_json, making the JSON text",
                                [&] { return check_json_text(data); });
  const Path jsonPath = target;
  const std::u32string path_text = jsonPath.text();
  std::unique_ptr<OutputFile> output = noting("in export_json, opening the manifest file",
                                              [&] { return fs.open_write(path_text); });
  if (!encodable) {
    noting("in export_json, encoding the manifest as UTF-16",
           [&] { manifest_file_bytes(to_json_text(data)); });
  }
  noting("in export_json, writing the manifest file", [&] {
    write_manifest_bytes(data, [&](std::string_view chunk) { output->write(chunk); });
    output->close();
  });
  console.write_line(kWrittenPrefix + path_text);
}

// The manifest record of the run, held as a Value so that `export_json` takes
// it as it stands (an Object would be copied whole into a Value on the way).
// It is reached through a pointer that lives until the process ends and is
// never deleted: the record holds every descriptor's values, and releasing
// them node by node at the end of the run costs seconds on a large game while
// the system reclaims the memory at exit anyway.
Value& manifest_record() {
  static Value* const record = new Value(Object{});
  return *record;
}

}  // namespace

int run(Console& console, FileSystem& fs) {
  const std::vector<std::u32string> args = console.arguments();
  if (args.size() < 2) throw Failure(kind::kException, kNoInput);
  const Path main_folder = Path::parse(args[1]);

  Value& record = manifest_record();
  Object& new_manifest = record.as<Object>();
  new_manifest.set(U"Contents", Array{});
  Array& contents = new_manifest.find(U"Contents")->as<Array>();

  const std::vector<Path> uplugins = noting("while searching for descriptors", [&] {
    return find_uplugins(fs, main_folder, [&] { console.check_interrupt(); });
  });

  for (const Path& uplugin : uplugins) {
    Object uplugin_data;
    uplugin_data.set(U"File", U"");
    uplugin_data.set(U"Descriptor", U"");
    const std::u32string rel_path = manifest_path_string(fs, uplugin, main_folder);
    console.write_line(rel_path);
    uplugin_data.set(U"File", rel_path);
    Value cur_uplugin_data =
        noting("while reading the descriptor " + unicode::to_utf8(uplugin.text()),
               [&] { return import_json(fs, console, uplugin); });
    uplugin_data.set(U"Descriptor", std::move(cur_uplugin_data));
    contents.emplace_back(std::move(uplugin_data));
    console.check_interrupt();
  }

  const Path export_file = main_folder.parent().append(kManifestName);
  export_json(fs, console, export_file, record);

  console.prompt(kPrompt);
  return 0;
}

}  // namespace um
