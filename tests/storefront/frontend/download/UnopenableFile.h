// A file this thread cannot open, as for a user who shares the folder but not the file: its
// permission bits cleared and, where the tests run as root, the capabilities that pass over them
// dropped from this thread alone until the guard goes.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

class UnopenableFile {
public:
    explicit UnopenableFile(std::string path) : m_path(std::move(path)) {
        ::chmod(m_path.c_str(), 0);
        m_saved = ::syscall(SYS_capget, &m_header, m_caps) == 0;
        if (m_saved) {
            __user_cap_data_struct dropped[2] = {m_caps[0], m_caps[1]};
            dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            ::syscall(SYS_capset, &m_header, dropped);
        }
    }
    ~UnopenableFile() {
        if (m_saved) ::syscall(SYS_capset, &m_header, m_caps);
        ::chmod(m_path.c_str(), 0644);
    }
    UnopenableFile(const UnopenableFile&) = delete;
    UnopenableFile& operator=(const UnopenableFile&) = delete;

    // The file is there and an open of it fails, as the clean-ups' open will.
    bool IsUnopenable() const {
        struct stat st {};
        if (::lstat(m_path.c_str(), &st) != 0) return false;
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
        return fd < 0;
    }

private:
    std::string m_path;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_caps[2] = {};
    bool m_saved = false;
};
