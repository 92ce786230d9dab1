#pragma once

// A locale whose numbers have a decimal comma (German, UTF-8), compiled by localedef into a folder of the test's own
// that LOCPATH names while it lives, so that nothing depends on the locales the machine has generated. It needs
// localedef (libc-bin) and the locale sources (Debian's `locales` package); a test without them follows the rule of
// required_locales.h.

#include <cstdlib>
#include <filesystem>
#include <locale.h>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kx4::testing
{

class DecimalCommaLocale
{
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    DecimalCommaLocale()
    {
        if (const char* path = std::getenv("LOCPATH"))
            previousPath_ = path;
        if (access("/usr/share/i18n/locales/de_DE", R_OK) != 0 || access("/usr/bin/localedef", X_OK) != 0)
        {
            whyNot_ = "needs localedef and the locale sources (Debian's locales package) to make " + std::string(kName);
            return;
        }
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "kx4-locale-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr)
        {
            whyNot_ = "could not make a folder for the locale";
            return;
        }
        folder_ = pattern;
        const std::string command = "/usr/bin/localedef -i de_DE -f UTF-8 '" + folder_ + "/" + kName + "' >&2";
        const int status = std::system(command.c_str());
        setenv("LOCPATH", folder_.c_str(), 1);
        pathSet_ = true;
        locale_t made = newlocale(LC_ALL_MASK, kName, locale_t(0));
        if (made == locale_t(0))
        {
            whyNot_ = "localedef (status " + std::to_string(status) + ") made no usable " + kName + " in " + folder_;
            return;
        }
        freelocale(made);
    }

    ~DecimalCommaLocale()
    {
        if (pathSet_)
        {
            if (previousPath_.has_value())
                setenv("LOCPATH", previousPath_->c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
        if (!folder_.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
        }
    }

    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    /** Empty when the locale can be used; otherwise what is missing. */
    const std::string& WhyNot() const { return whyNot_; }

private:
    std::optional<std::string> previousPath_;
    bool pathSet_ = false;
    std::string folder_;
    std::string whyNot_;
};

} // namespace kx4::testing
