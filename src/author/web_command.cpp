// textshow-author web: a folder that plays a presentation in a web page,
// made of the page's files built beside this tool with the presentation's
// block put into the module.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "author/block_source.h"
#include "author/commands.h"
#include "author/presentation_inputs.h"
#include "author/web_module.h"
#include "frontend/common/atomic_file.h"

namespace author {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPageFile = "index.html";
constexpr const char* kScriptFile = "textshow.js";
constexpr const char* kModuleFile = "textshow.wasm";
// No page file is anywhere near this; a bigger one is not a page's.
constexpr std::uintmax_t kMostFileBytes = 256u << 20;

bool readWholeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code code;
    const std::uintmax_t size = fs::file_size(path, code);
    if (code || size > kMostFileBytes) {
        error = "cannot read \"" + path.string() + "\"" + (code ? ": " + code.message() : ": it is too large");
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        error = "cannot read \"" + path.string() + "\"";
        return false;
    }
    return true;
}

struct PageFiles {
    std::vector<uint8_t> page;
    std::vector<uint8_t> script;
    std::vector<uint8_t> module;
};

bool readTemplate(const fs::path& folder, PageFiles& files, std::string& error) {
    if (!readWholeFile(folder / kPageFile, files.page, error) ||
        !readWholeFile(folder / kScriptFile, files.script, error) ||
        !readWholeFile(folder / kModuleFile, files.module, error)) {
        return false;
    }
    if (!isWasmModule(files.module)) {
        error = "\"" + (folder / kModuleFile).string() + "\" is not a WebAssembly module";
        return false;
    }
    return true;
}

}  // namespace

int runWeb(const WebRequest& request) {
    const std::string& source = request.source;
    const std::string& output = request.outputFolder;
    std::string templateFolder = request.templateFolder;
    const bool defaultTemplate = templateFolder.empty();
    if (defaultTemplate) {
        templateFolder = defaultWebTemplatePath();
    }

    Block block{};
    std::string error;
    if (!readBlockSource(source, block, error)) {
        reportError(error);
        return kExitInput;
    }
    PageFiles files;
    if (!readTemplate(templateFolder, files, error)) {
        reportError("template: " + error +
                    (defaultTemplate ? " (this tool was built without the web player, or it was moved; give "
                                       "the folder of one with --template DIR)"
                                     : ""));
        return kExitInput;
    }
    std::vector<uint8_t> module;
    if (!wasmModuleWithBlock(files.module, block, module, error)) {
        reportError("template: \"" + (fs::path(templateFolder) / kModuleFile).string() + "\": " + error);
        return kExitInput;
    }

    std::error_code code;
    if (fs::equivalent(output, templateFolder, code)) {
        reportError("web: the output \"" + output + "\" is the template's folder; give another");
        return kExitUsage;
    }
    fs::create_directories(output, code);
    if (code) {
        reportError("cannot create \"" + output + "\": " + code.message());
        return kExitOutput;
    }
    // The module last: a page whose module is missing says so, rather than
    // playing another presentation.
    const fs::path folder(output);
    if (!frontend::writeFileAtomically((folder / kPageFile).string(), files.page, error) ||
        !frontend::writeFileAtomically((folder / kScriptFile).string(), files.script, error) ||
        !frontend::writeFileAtomically((folder / kModuleFile).string(), module, error)) {
        reportError(error);
        return kExitOutput;
    }
    std::fprintf(stderr, "textshow-author: wrote %s: %s (%zu bytes), %s (%zu bytes), %s (%zu bytes)\n",
                 output.c_str(), kPageFile, files.page.size(), kScriptFile, files.script.size(), kModuleFile,
                 module.size());
    return 0;
}

}  // namespace author
