/*
 * Gathers the site and the model into one set of quoted inputs and passes it, with a library's
 * status, to the shared message writers. The entry points differ in the writer they choose and in
 * whether a model takes part, and all of them ask for the command-line wording.
 */
#include "status_message.h"

namespace tools {

namespace {

products::quoted_inputs quoted(const site_inputs& site, const products::model_inputs& model) {
    products::quoted_inputs values;
    // The message quotes the time on the user's own clock, not library_time, so set_time or the
    // caller must have filled `time` before.
    values.time = site.time;
    values.time_zone = site.time_zone;
    values.latitude = site.latitude;
    values.longitude = site.longitude;
    values.temperature = site.temperature;
    values.pressure = site.pressure;
    values.model = model;
    return values;
}

}  // namespace

std::vector<std::string> position_status_messages(int32_t status, const site_inputs& site,
                                                  const std::string& time_option) {
    // A position involves no model, so a default one fills that place.
    return products::position_status_lines(status, quoted(site, products::model_inputs{}), products::front_end::command,
                                           time_option);
}

std::vector<std::string> spectral_status_messages(int32_t status, const site_inputs& site,
                                                  const products::model_inputs& model, const std::string& time_option) {
    return products::spectral_status_lines(status, quoted(site, model), products::front_end::command, time_option);
}

std::vector<std::string> model_input_messages(const products::model_inputs& model, int32_t engine_status,
                                              const site_inputs& site, const std::string& time_option) {
    // The engine's mask is never negative: the model's lines come from the values.
    return products::spectral_status_lines(engine_status, quoted(site, model), products::front_end::command,
                                           time_option);
}

}  // namespace tools
