// Runs pelorin.scr headless as a user would, with a script, a fresh Windows
// directory and a fixed clock, and collects what it did.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace pelorin::testing {

struct RunResult {
    int exit_code = -1; // -1: killed by the watchdog or a signal
    std::string out;
    std::string err;
};

class ProgramRun {
public:
    ProgramRun();
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The Windows directory of this run (a fresh temporary directory).
    const std::string& windir() const { return windir_; }
    std::string path(const std::string& name) const { return windir_ + "/" + name; }

    void set_script(const std::string& text) { script_ = text; }
    // No script at all: the program plays its built-in demo.
    void set_demo() { demo_ = true; }
    void set_env(const std::string& name, const std::string& value) { env_[name] = value; }
    // The program's address space limit in KiB, as `ulimit -v` sets it.
    void set_memory_limit_kb(long kb) { memory_limit_kb_ = kb; }
    void write_file(const std::string& name, const std::string& bytes) const;
    std::string read_file(const std::string& name) const;
    bool file_exists(const std::string& name) const;

    // Runs the program with these arguments and waits for it (at most timeout_s).
    RunResult run(const std::vector<std::string>& args, int timeout_s = 60);
    // Starts it without waiting; wait() collects it.
    void start(const std::vector<std::string>& args);
    RunResult wait(int timeout_s = 60);

private:
    std::string windir_;
    std::string script_;
    std::map<std::string, std::string> env_;
    int pid_ = -1;
    long memory_limit_kb_ = 0;
    bool demo_ = false;
};

// control.ini with CR LF lines from "key=value" lines of a section.
std::string control_ini(const std::string& section, const std::vector<std::string>& lines);

std::string shots_dir();

} // namespace pelorin::testing
