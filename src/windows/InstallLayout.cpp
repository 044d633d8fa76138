#include "windows/InstallLayout.h"

namespace talmire::windows {

std::filesystem::path stagingDirOf(const std::filesystem::path& installDir) {
    return installDir.parent_path() / (installDir.filename().string() + ".update");
}

std::filesystem::path backupDirOf(const std::filesystem::path& installDir) {
    return installDir.parent_path() / (installDir.filename().string() + ".previous");
}

std::expected<InstallLayout, std::string> findInstall(const std::filesystem::path& executable) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::weakly_canonical(executable, error);
    const std::filesystem::path folder = program.parent_path();
    if (error || program.empty() || !folder.has_parent_path() || folder == folder.root_path())
        return std::unexpected("Talmire is not properly installed: cannot place " + executable.string());
    if (!std::filesystem::is_regular_file(folder / kInstallMarkerName, error))
        return std::unexpected("Talmire is not properly installed: no " + std::string(kInstallMarkerName) + " in " +
                               folder.string());
    InstallLayout layout;
    layout.executable = program;
    layout.installDir = folder;
    layout.stagingDir = stagingDirOf(folder);
    layout.backupDir = backupDirOf(folder);
    return layout;
}

std::filesystem::path runningExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

}  // namespace talmire::windows
