// textshow-author web: a folder that plays a presentation in a web page,
// made of the page's files built beside this tool with the presentation's
// block put into the module, its revealed screen as the poster shown before
// the page plays, a favicon drawn from it, the title and a link preview in
// the page's head, and presentation.json with what the page says.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "author/commands/commands.h"
#include "author/commands/presentation_choice.h"
#include "author/executables/web_module.h"
#include "author/commands/web_page_parts.h"
#include "common/atomic_file.h"

namespace author {

namespace fs = std::filesystem;

int runWeb(const WebRequest& request) {
    const std::string& output = request.outputFolder;
    std::string templateFolder = request.templateFolder;
    const bool defaultTemplate = templateFolder.empty();
    if (defaultTemplate) {
        templateFolder = defaultWebTemplatePath();
    }
    std::string error;
    std::string baseUrl;
    if (!request.baseUrl.empty() && !checkBaseUrl(request.baseUrl, baseUrl, error)) {
        reportError("--url: " + error);
        return kExitUsage;
    }
    if (!request.gallery &&
        (request.strict || !request.title.empty() || !request.downloads || request.jobs != 0 || request.quiet)) {
        reportError("--strict, --title, --no-downloads, --jobs and --quiet are --gallery's");
        return kExitUsage;
    }
    if (request.gallery) {
        return runGallery(request, templateFolder, defaultTemplate, baseUrl);
    }
    PresentationChoice choice = request.presentation;
    if (request.sources.size() > 1 || request.sources.empty() == choice.inputs.screenPath.empty()) {
        reportError("web takes EXE_OR_BLOCK or --screen FILE (and the rest), one of them (--gallery takes many)");
        return kExitUsage;
    }
    if (!request.sources.empty()) {
        choice.source = request.sources.front();
    }

    common::ExtendedBlock presentation;
    if (!choosePresentationBlock(choice, presentation, error)) {
        reportError(error);
        return kExitInput;
    }
    PageFiles files;
    if (!readTemplate(templateFolder, files, error)) {
        reportError(templateError(error, defaultTemplate));
        return kExitInput;
    }
    std::vector<uint8_t> module;
    if (!wasmModuleWithBlock(files.module, presentation.block, presentation.extension, module, error)) {
        reportError("template: \"" + (fs::path(templateFolder) / kModuleFile).string() + "\": " + error);
        return kExitInput;
    }
    PosterImage poster;
    if (!renderPoster(presentation, poster, error)) {
        reportError(error);
        return kExitInput;
    }
    const PageTexts texts = pageTextsOf(presentation);

    common::StagedFolder staged;
    if (const int failed = prepareOutputFolder(output, templateFolder, staged); failed != 0) {
        return failed;
    }
    const fs::path folder = staged.path();
    std::string favicon;
    if (!writePngFile((folder / kPosterFile).string(), poster, error) || !faviconDataUrl(poster, folder, favicon, error)) {
        reportError(error);
        return kExitOutput;
    }
    const std::vector<uint8_t> page = pageWithHead(files.page, texts, favicon, {poster.width, poster.height}, baseUrl);
    const std::string json = presentationJson(texts);
    // The module last: a page whose module is missing says so, rather than
    // playing another presentation.
    if (!common::writeFileAtomically((folder / kPageFile).string(), page, error) ||
        !common::writeFileAtomically((folder / kDetailsFile).string(), std::vector<uint8_t>(json.begin(), json.end()),
                                       error) ||
        !common::writeFileAtomically((folder / kScriptFile).string(), files.script, error) ||
        !common::writeFileAtomically((folder / kModuleFile).string(), module, error) || !staged.commit(error)) {
        reportError(error);
        return kExitOutput;
    }
    std::fprintf(stderr, "textshow-author: wrote %s: %s (%zu bytes, \"%s\"), %s, %s, %s (%zu bytes), %s (%zu bytes)\n",
                 output.c_str(), kPageFile, page.size(), texts.pageTitle.c_str(), kPosterFile, kDetailsFile, kScriptFile,
                 files.script.size(), kModuleFile, module.size());
    return 0;
}

}  // namespace author
