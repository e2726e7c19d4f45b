// Checks a content folder; prints each problem with its file and place and
// exits 1 when there is any.
//
//   validate [ASSETS]      (default: the build's assets/)

#include <cstdio>

#include "ContentValidator.h"
#include "engine/EngineModule.h"
#include "game/GameModule.h"

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::printf("Usage: %s [ASSETS]\nChecks the content folder ASSETS (default: %s).\n", argv[0],
                    MINER_ASSETS_DIR);
        return argc > 2 ? 2 : 0;
    }
    engine::RegisterEngineTypes();
    RegisterGameTypes();
    const auto problems = ValidateContent(argc == 2 ? argv[1] : MINER_ASSETS_DIR);
    for (const ContentProblem& p : problems)
        std::printf("%s\n", p.Message().c_str());
    if (problems.empty())
        std::printf("content is sound\n");
    return problems.empty() ? 0 : 1;
}
