#include "commands/command_tasks.hpp"

#include <algorithm>
#include <thread>

#include "runtime/task_runtime.hpp"

namespace commands {

namespace {

// Created on first use and kept for the life of the process. Tasks may wait
// for a person at a dialog, so there are more workers than cores.
runtime::TaskRuntime& command_runtime() {
  static runtime::TaskRuntime tasks(std::max<std::size_t>(8, std::thread::hardware_concurrency()));
  return tasks;
}

}  // namespace

void spawn_command_task(std::function<void()> task) {
  command_runtime().workers().post(std::move(task));
}

void spawn_blocking_job(std::function<void()> job) {
  command_runtime().spawn_blocking(std::move(job));
}

}  // namespace commands
