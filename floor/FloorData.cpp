/*
 * Turns the floor's JSON text into a FloorData, or into nothing plus one reason. LoadFloorData
 * fetches the text and hands it to ParseFloorData, which walks the sections in a fixed order
 * through a single Reader and returns at the first value that fails. Routes and bays must be
 * present, with routes read first because the bays are counted against them; the other sections
 * are optional and leave the struct defaults standing. FloorLocalToWorld then uses the parsed car
 * placement to carry route points into the world.
 */
#include "floor/FloorData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>

#include "engine/Resources.h"

namespace {

using nlohmann::json;

// Every reader returns false with a reason when a value is missing or of the wrong kind.
struct Reader {
    // Belongs to the caller and may be null, in which case a failure is still reported by the
    // return value but its reason is dropped.
    std::string* error;
    bool fail(const std::string& what) {
        if (error) *error = what;
        return false;
    }
    // A missing optional key counts as success and leaves `out` untouched, so whatever the
    // caller's struct held beforehand is the default. A key that is present with the wrong kind
    // fails even when it is optional.
    bool number(const json& j, const char* key, float& out, bool required = false) {
        auto it = j.find(key);
        if (it == j.end()) return required ? fail(std::string("missing \"") + key + "\"") : true;
        if (!it->is_number()) return fail(std::string("\"") + key + "\" is not a number");
        out = it->get<float>();
        // JSON can hold a number too large for a float, such as 1e39, so the check comes after the
        // conversion.
        if (!std::isfinite(out)) return fail(std::string("\"") + key + "\" is not finite");
        return true;
    }
    // Collects the three parts in a local array first, so `out` is written only once all of them
    // have passed. `what` names the value in the reason, since array elements have no key of their
    // own.
    bool vec3(const json& j, eng::Vec3& out, const std::string& what) {
        if (!j.is_array() || j.size() != 3) return fail(what + " is not three numbers");
        float v[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!j[i].is_number()) return fail(what + " is not three numbers");
            v[i] = j[i].get<float>();
            if (!std::isfinite(v[i])) return fail(what + " is not finite");
        }
        out = {v[0], v[1], v[2]};
        return true;
    }
    // Unlike number(), a vector is required unless the caller says otherwise: a position left out
    // by mistake is reported, not placed at the origin.
    bool vec3(const json& j, const char* key, eng::Vec3& out, bool required = true) {
        auto it = j.find(key);
        if (it == j.end()) return required ? fail(std::string("missing \"") + key + "\"") : true;
        return vec3(*it, out, std::string("\"") + key + "\"");
    }
    bool vec2(const json& j, const char* key, eng::Vec2& out) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
            return fail(std::string("\"") + key + "\" is not two numbers");
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        return true;
    }
    // Colour and opacity come from two keys of the same object. Without "color" the default stays
    // and "alpha" is not looked at; a bad "alpha" fails before `out` is written.
    bool color(const json& j, eng::Color& out) {
        auto it = j.find("color");
        if (it == j.end()) return true;
        if (!it->is_string()) return fail("\"color\" is not text");
        const std::string& s = it->get_ref<const std::string&>();
        if (s.size() != 7 || s[0] != '#') return fail("\"color\" is not #rrggbb");
        char* end = nullptr;
        unsigned long hex = std::strtoul(s.c_str() + 1, &end, 16);
        // The parse has to stop exactly at the end of the seven characters. For "#ff8000" it does,
        // giving 0xff8000; for "#ff80g0" it stops at the g and the text is refused.
        if (end != s.c_str() + 7) return fail("\"color\" is not #rrggbb");
        float alpha = 1;
        if (!number(j, "alpha", alpha)) return false;
        out = eng::Color::rgb(uint32_t(hex), alpha);
        return true;
    }
};

}  // namespace

std::optional<FloorData> ParseFloorData(const std::string& jsonText, std::string* error) {
    // The false argument turns exceptions off: malformed text comes back as a discarded value,
    // which the check below turns into an ordinary failure.
    json doc = json::parse(jsonText, nullptr, false);
    Reader r{error};
    if (doc.is_discarded() || !doc.is_object()) {
        r.fail("not a JSON object");
        return std::nullopt;
    }
    FloorData d;
    if (auto it = doc.find("camera"); it != doc.end() && it->is_object()) {
        const json& c = *it;
        FloorCameraData& cam = d.camera;
        if (!r.vec3(c, "focus", cam.position) || !r.vec3(c, "euler", cam.euler) ||
            !r.number(c, "fieldOfView", cam.fieldOfView) || !r.number(c, "distance", cam.distance) ||
            !r.number(c, "scaleFactor", cam.scaleFactor) || !r.number(c, "minDistance", cam.minDistance) ||
            !r.number(c, "maxDistance", cam.maxDistance) || !r.number(c, "xMin", cam.xMin) ||
            !r.number(c, "xMax", cam.xMax) || !r.number(c, "zMin", cam.zMin) ||
            !r.number(c, "zMax", cam.zMax))
            return std::nullopt;
        // Compared after reading, so defaults take part too: a file that gives only a minDistance
        // of 40 fails against the default maxDistance of 30. Equal limits are accepted and pin
        // that value.
        if (cam.minDistance > cam.maxDistance || cam.xMin > cam.xMax || cam.zMin > cam.zMax) {
            r.fail("camera limits are upside down");
            return std::nullopt;
        }
    }
    if (auto it = doc.find("cars"); it != doc.end() && it->is_object()) {
        if (!r.vec3(*it, "position", d.carsPosition, false) || !r.vec3(*it, "euler", d.carsEuler, false) ||
            !r.number(*it, "scale", d.carsScale) || !r.number(*it, "spacing", d.carSpacing))
            return std::nullopt;
        if (d.carSpacing < 0) {
            r.fail("the cars' spacing is negative");
            return std::nullopt;
        }
        // A scale of zero would collapse every route point onto the car controller's position in
        // FloorLocalToWorld, and a negative one would mirror the routes.
        if (!(d.carsScale > 0)) {
            r.fail("the car controller's scale is not positive");
            return std::nullopt;
        }
    }
    if (auto it = doc.find("floor"); it != doc.end() && it->is_object())
        if (!r.vec3(*it, "centre", d.floorCentre, false) || !r.vec2(*it, "size", d.floorSize))
            return std::nullopt;

    auto routes = doc.find("routes");
    if (routes == doc.end() || !routes->is_array() || routes->empty()) {
        r.fail("no routes");
        return std::nullopt;
    }
    for (const json& jr : *routes) {
        FloorRouteData route;
        auto pts = jr.find("points");
        // find() on a value that is not an object gives end(), so looking up "points" before the
        // is_object() test does no harm.
        if (!jr.is_object() || pts == jr.end() || !pts->is_array()) {
            r.fail("a route without points");
            return std::nullopt;
        }
        for (const json& jp : *pts) {
            PathInfoModel m;
            // contains() must come before jp["p"], because indexing a const object with a key it
            // lacks is undefined. The rotation "r" may be left out, and the model then keeps its
            // own default.
            if (!jp.is_object() || !jp.contains("p") || !r.vec3(jp["p"], m.location, "a route point") ||
                (jp.contains("r") && !r.vec3(jp["r"], m.Rotaion, "a route rotation")))
                return std::nullopt;
            route.points.push_back(m);
        }
        if (!r.vec3(jr, "start", route.start) || !r.vec3(jr, "waitingEnded", route.waitingEnded) ||
            !r.vec3(jr, "fix", route.fix) || !r.vec3(jr, "spray", route.spray) ||
            !r.vec3(jr, "accessory", route.accessory) || !r.vec3(jr, "speedUp", route.speedUp))
            return std::nullopt;
        d.routes.push_back(std::move(route));
    }

    auto bays = doc.find("bays");
    // Bay i serves route i, so the two lists must have the same length. This relies on the routes
    // having been read already, and since those cannot be empty, neither can the bays.
    if (bays == doc.end() || !bays->is_array() || bays->size() != d.routes.size()) {
        r.fail("the bays do not match the routes one to one");
        return std::nullopt;
    }
    for (const json& jb : *bays) {
        FloorBayData b;
        if (!jb.is_object() || !r.vec3(jb, "position", b.position) || !r.number(jb, "yaw", b.yaw) ||
            !r.number(jb, "width", b.width) || !r.number(jb, "length", b.length) ||
            !r.vec3(jb, "head", b.head) || !r.vec3(jb, "barrier", b.barrier) || !r.vec3(jb, "fix", b.fix) ||
            !r.vec3(jb, "paint", b.paint) || !r.vec3(jb, "parts", b.parts))
            return std::nullopt;
        // Slot marks are optional and kept in file order, which is the driving order the struct
        // describes; the order itself is not checked here.
        if (auto s = jb.find("slots"); s != jb.end() && s->is_array())
            for (const json& js : *s) {
                eng::Vec3 v;
                if (!r.vec3(js, v, "a queue slot mark")) return std::nullopt;
                b.slots.push_back(v);
            }
        d.bays.push_back(std::move(b));
    }

    if (auto it = doc.find("decals"); it != doc.end() && it->is_array())
        for (const json& jd : *it) {
            FloorDecalData dec;
            // Goes through a float because the reader only handles floats, and starts from the
            // struct's default so that a missing "order" keeps -50. The cast back drops any
            // fraction: 2.7 becomes 2.
            float order = float(dec.sortOrder);
            if (!jd.is_object() || !r.vec3(jd, "position", dec.position) || !r.vec2(jd, "size", dec.size) ||
                !r.number(jd, "yaw", dec.yaw) || !r.color(jd, dec.color) || !r.number(jd, "order", order))
                return std::nullopt;
            dec.sortOrder = int(order);
            if (auto s = jd.find("sprite"); s != jd.end() && s->is_string())
                dec.sprite = s->get<std::string>();
            d.decals.push_back(std::move(dec));
        }
    if (auto it = doc.find("boxes"); it != doc.end() && it->is_array())
        for (const json& jb : *it) {
            FloorBoxData b;
            if (!jb.is_object() || !r.vec3(jb, "position", b.position) || !r.vec3(jb, "size", b.size) ||
                !r.number(jb, "yaw", b.yaw) || !r.color(jb, b.color))
                return std::nullopt;
            if (auto n = jb.find("name"); n != jb.end() && n->is_string()) b.name = n->get<std::string>();
            // Only the exact text "cylinder" changes the shape; anything else leaves a box without
            // an error.
            if (auto s = jb.find("shape");
                s != jb.end() && s->is_string() && s->get<std::string>() == "cylinder")
                b.shape = FloorBoxData::Shape::Cylinder;
            d.boxes.push_back(std::move(b));
        }
    // Leaving the section out is valid and gives a flight without anchors. Once it is there it
    // must describe a usable curve, so fewer than two anchors fail the whole floor.
    if (auto it = doc.find("bottlePath"); it != doc.end()) {
        const json& jf = *it;
        FloorFlightData& f = d.bottlePath;
        auto anchors = jf.is_object() ? jf.find("anchors") : jf.end();
        if (anchors == jf.end() || !anchors->is_array() || anchors->size() < 2) {
            r.fail("the bottle path needs at least two anchors");
            return std::nullopt;
        }
        for (const json& ja : *anchors) {
            eng::Vec3 v;
            if (!r.vec3(ja, v, "a bottle path anchor")) return std::nullopt;
            f.anchors.push_back(v);
        }
        if (auto c = jf.find("closed"); c != jf.end()) {
            if (!c->is_boolean()) {
                r.fail("\"closed\" is not true or false");
                return std::nullopt;
            }
            f.closed = c->get<bool>();
        }
        if (auto e = jf.find("end"); e != jf.end()) {
            const std::string end = e->is_string() ? e->get<std::string>() : "";
            if (end == "loop")
                f.end = eng::EndOfPathInstruction::Loop;
            else if (end == "reverse")
                f.end = eng::EndOfPathInstruction::Reverse;
            else if (end == "stop")
                f.end = eng::EndOfPathInstruction::Stop;
            else {
                r.fail("\"end\" is not loop, reverse or stop");
                return std::nullopt;
            }
        }
        if (!r.number(jf, "speed", f.speed)) return std::nullopt;
        // Tested outside the read so that it covers both a given speed and the default of 5. The
        // upper bound is inclusive: 100 passes, 100.5 does not.
        if (!(f.speed > 0) || f.speed > 100) {
            r.fail("the bottle's speed is not in (0, 100]");
            return std::nullopt;
        }
    }
    return d;
}

std::optional<FloorData> LoadFloorData(const eng::Resources& resources, std::string* error) {
    // A missing asset and one of another kind are reported alike; from here on the reasons come
    // from the parser.
    auto asset = resources.LoadNow("Scenes/floor");
    if (!asset || asset->kind != eng::AssetKind::Text) {
        if (error) *error = "no Scenes/floor among the resources";
        return std::nullopt;
    }
    return ParseFloorData(asset->text, error);
}

eng::Vec3 FloorLocalToWorld(const FloorData& data, eng::Vec3 local) {
    // Read right to left: the point is scaled, then turned, then moved, so the position is not
    // itself scaled or turned. With position (10, 0, 0), no rotation and scale 2, local (1, 0, 3)
    // becomes (12, 0, 6).
    eng::Mat4 m = eng::Mat4::translation(data.carsPosition) * eng::Mat4::rotationEuler(data.carsEuler) *
                  eng::Mat4::scale({data.carsScale, data.carsScale, data.carsScale});
    return m.transformPoint(local);
}
