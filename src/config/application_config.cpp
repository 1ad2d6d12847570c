/*
 * Assembles the application context from the header's constants and hands it out by value. For the
 * build on a separate thread, a ContextJob carries the asset table in and the finished context or
 * a failure flag back out.
 */
#include "config/application_config.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace config {

namespace {

json::Value updater_settings() {
  json::Value updater = json::Value::object();
  updater["endpoints"] = json::Value::array({std::string(UPDATE_FEED_ENDPOINT)});
  updater["pubkey"] = std::string(UPDATER_PUBLIC_KEY);
  updater["requireSignedVersion"] = true;
  updater["windows"] = json::Value::object({{"installMode", "passive"}});
  json::Value plugins = json::Value::object();
  plugins["updater"] = std::move(updater);
  return plugins;
}

}  // namespace

ApplicationContext build_application_context(const assets::AssetTable& assets) {
  ApplicationContext ctx;
  ctx.config.product_name = PRODUCT_NAME;
  ctx.config.main_executable_name = MAIN_EXECUTABLE_NAME;
  ctx.config.version = APPLICATION_VERSION;
  ctx.config.identifier = IDENTIFIER;
  WindowOptions main;
  main.title = WINDOW_TITLE;
  ctx.config.windows.push_back(std::move(main));
  ctx.config.security.csp = BASE_CONTENT_SECURITY_POLICY;
  ctx.config.plugins = updater_settings();
  // Only the address is kept, so the table must outlive the context.
  ctx.assets = &assets;
  ctx.package = PackageIdentity{std::string(PRODUCT_NAME), std::string(APPLICATION_VERSION), "",
                                "Marrowvista desktop launcher prototype", "marrowvista-launcher"};
  ctx.authority = build_page_authority();
  return ctx;
}

std::string content_security_policy(const ApplicationContext& context,
                                    std::string_view ipc_origin) {
  // The stored policy ends with "connect-src ipc: " and its space, so a plain append makes the
  // origin one more source of that directive.
  std::string csp = context.config.security.csp;
  csp.append(ipc_origin);
  return csp;
}

namespace {

struct ContextJob {
  const assets::AssetTable* assets;
  ApplicationContext result;
  bool failed = false;
};

void* run_context_thread(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // A std::exception leaving the thread function would end in std::terminate, so it goes back as a
  // flag.
  try {
    job->result = build_application_context(*job->assets);
  } catch (const std::exception&) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

ApplicationContext build_context_on_own_thread(const assets::AssetTable& assets) {
  ContextJob job{&assets, {}, false};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, run_context_thread, &job);
  pthread_attr_destroy(&attr);
  // pthread_create returns its error number instead of setting errno, hence strerror(rc).
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(1);
  }
  // The thread writes into job on this stack frame, so the join must come before job is read or
  // goes away.
  pthread_join(thread, nullptr);
  if (job.failed) {
    std::fprintf(stderr, "The generated application context failed during creation.\n");
    std::exit(1);
  }
  // A member is not moved implicitly on return; without std::move the context would be copied.
  return std::move(job.result);
}

}  // namespace config
