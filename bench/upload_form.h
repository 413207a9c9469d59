// upload_form: the URL-encoded forms the server benchmarks send, and the one score upload they
// all use, whose statistics are within what the game can reach (the server refuses others).
#pragma once

#include <httplib.h>

#include <string>
#include <utility>
#include <vector>

namespace bench {

inline std::string EncodedForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + "=" + httplib::detail::encode_query_param(value);
    }
    return body;
}

inline std::string UploadForm(const std::string& name, const std::string& uid, const std::string& score) {
    return EncodedForm({{"unity", "skorupdate"},
                        {"kullaniciadi", name},
                        {"score", score},
                        {"playtime", "125.5 min"},
                        {"user_language", "English"},
                        {"diamond", "10"},
                        {"health", "150"},
                        {"attack", "20"},
                        {"defense", "7"},
                        {"bullet_multiple", "2"},
                        {"attack_speed", "0.8"},
                        {"damage2x", "1"},
                        {"which_car", "3"},
                        {"which_hat", "2"},
                        {"offline_pts", "45"},
                        {"offline_w", "4"},
                        {"offline_l", "1"},
                        {"km", "12.5"},
                        {"user_id", uid}});
}

}  // namespace bench
