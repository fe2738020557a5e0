// The core of "sonikor-cli suggest" without its command line: the folders are added with
// subfolders, every row gets its suggestion, and a line per row is printed. run.sh uses it only
// when sonikor-cli can't run a suggestion.
//   suggest_run KEY FOLDER...

#include <cstdio>
#include <string>

#include "settings/RenameOptions.h"
#include "workflow/AddingFiles.h"
#include "workflow/Feedback.h"
#include "workflow/FileList.h"
#include "workflow/NameSuggestion.h"

namespace {

class TMessagesToStderr : public sonikor::IMessages {
public:
    // The suggestion tells of one thing only: an empty key.
    void Information(sonikor::TNotice) override { std::fprintf(stderr, "suggest_run: the rename key is empty\n"); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: suggest_run KEY FOLDER...\n");
        return 2;
    }
    sonikor::TRenameOptions options;
    options.Klucz = argv[1];
    options.Podkatalogi = true;
    sonikor::TFileList list;
    for (int i = 2; i < argc; ++i) {
        sonikor::AddFolderToList(list, argv[i], options);
    }
    sonikor::TUnwatchedProgress progress;
    TMessagesToStderr messages;
    sonikor::SuggestNames(list, options, progress, messages);
    static char outBuffer[1 << 16];
    std::setvbuf(stdout, outBuffer, _IOFBF, sizeof outBuffer);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const sonikor::TFileRow& row = list.Row(i);
        std::fwrite(row.Path.data(), 1, row.Path.size(), stdout);
        std::fputc('\t', stdout);
        std::fwrite(row.SuggestedName.data(), 1, row.SuggestedName.size(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
