/*
 * Builds a large Lua script shaped like a compiled bundle, for the parser tests that need
 * realistic input of a chosen size. luaSampleScript starts from kPrelude, the module and class
 * helpers written once, then appends numbered copies of kPart until the size reaches the requested
 * byte count. Each copy has every @ replaced by its number, so the globals, trigger functions,
 * classes, labels and module keys of one copy differ from those of every other. The parts cover
 * chat-command triggers, method definitions, goto and labels, repeat and while loops, bitwise and
 * floor-division operators, long strings and nested tables.
 */
#include "tests/deep/LuaSampleScript.h"

#include <string_view>

namespace quorvell::deep::testing {

namespace {

// The helpers a bundle opens with, once.
constexpr std::string_view kPrelude = R"lua(local ____modules = {}
local ____moduleCache = {}
local ____originalRequire = require
local function require(file, ...)
    if ____moduleCache[file] then
        return ____moduleCache[file].value
    end
    if ____modules[file] then
        local module = ____modules[file]
        ____moduleCache[file] = { value = (select("#", ...) > 0) and module(...) or module(file) }
        return ____moduleCache[file].value
    else
        if ____originalRequire then
            return ____originalRequire(file)
        else
            error("module '" .. file .. "' not found")
        end
    end
end
local function __TS__Class()
    local c = {prototype = {}}
    c.prototype.__index = c.prototype
    c.prototype.constructor = c
    return c
end
local function __TS__New(target, ...)
    local instance = setmetatable({}, target.prototype)
    instance:____constructor(...)
    return instance
end
local function __TS__StringSplit(source, separator, limit)
    if limit == nil then
        limit = 4294967295
    end
    if limit == 0 then
        return {}
    end
    local out = {}
    local index = 0
    local count = 0
    if separator == nil or separator == "" then
        while index < #source - 1 and count < limit do
            out[count + 1] = __TS__StringAccess(source, index)
            count = count + 1
            index = index + 1
        end
    else
        local separatorLength = #separator
        local nextIndex = (string.find(source, separator, nil, true) or 0) - 1
        while nextIndex >= 0 and count < limit do
            out[count + 1] = __TS__StringSubstring(source, index, nextIndex)
            count = count + 1
            index = nextIndex + separatorLength
            nextIndex = (string.find(source, separator, index + 1, true) or 0) - 1
        end
    end
    if count < limit then
        out[count + 1] = __TS__StringSubstring(source, index)
    end
    return out
end
local function __TS__StringStartsWith(self, searchString, position)
    if position == nil or position < 0 then
        position = 0
    end
    return string.sub(self, position + 1, #searchString + position) == searchString
end
)lua";

// One part, with `@` standing for its number.
constexpr std::string_view kPart = R"lua(gg_trg_Command@ = nil
function Trig_Command@_Actions()
    local p = GetTriggerPlayer()
    local msg = string.lower(GetEventPlayerChatString())
    if msg == "-zoom@" or msg:sub(1, 5) == "-cam " then
        SetCameraFieldForPlayer(p, CAMERA_FIELD_TARGET_DISTANCE, tonumber(msg:sub(6)) or 1650.0, 0.50)
    elseif string.find(msg, "^-ms") then
        DisplayTextToPlayer(p, 0, 0, "|cffffcc00Speed:|r " .. I2S(R2I(GetUnitMoveSpeed(udg_Hero[GetConvertedPlayerId(p)]))))
    end
end
function InitTrig_Command@()
    gg_trg_Command@ = CreateTrigger()
    for i = 0, bj_MAX_PLAYERS - 1 do
        TriggerRegisterPlayerChatEvent(gg_trg_Command@, Player(i), "-zoom@", true)
    end
    TriggerRegisterPlayerChatEvent(gg_trg_Command@, Player(0), "-ms", false)
    TriggerAddAction(gg_trg_Command@, Trig_Command@_Actions)
end
____modules["src.systems.chat@"] = function(...)
    local ____exports = {}
    local ____handlers = {["-gg"] = function(player) CustomDefeatBJ(player, "Forfeit") end, ["-clear"] = ClearTextMessages}
    ____exports.ChatSystem@ = __TS__Class()
    local ChatSystem@ = ____exports.ChatSystem@
    ChatSystem@.name = "ChatSystem@"
    function ChatSystem@.prototype.____constructor(self, prefix)
        self.prefix = prefix or "-"
        self.count = 0x10 + 2 ^ 3 // 1 | 7 & ~0 << 1 >> 2
        self.trg = CreateTrigger()
        self.trg:registerPlayerChatEvent(Players[0 + 1], self.prefix, false)
        TriggerAddCondition(self.trg, Condition(function() return self:onChat(GetTriggerPlayer(), GetEventPlayerChatString()) end))
    end
    function ChatSystem@.prototype.onChat(self, player, message)
        local args = __TS__StringSplit(message, " ")
        local handler = ____handlers[args[1]]
        if handler ~= nil then
            handler(player)
            return true
        end
        for _, word in ipairs(args) do
            if #word == 0 then
                goto __continue@
            end
            if __TS__StringStartsWith(word, "-mode") then
                self.count = self.count + 1
            end
            ::__continue@::
        end
        local i = 1
        repeat
            i = i * 2
        until i > 100 or self.count >= 3
        while i > 0 do
            i = i - 1
            if i == 13 then break end
        end
        return false
    end
    local t = {1, 2.5, 'three', [[four]], x = -1, [10] = not true; nested = {a = {b = {}}}}
    print(#t, t.nested.a.b, select("#", ...), ...)
    return ____exports
end
)lua";

} // namespace

std::string luaSampleScript(std::size_t bytes) {
    // The prelude is copied first even when bytes is smaller than it; in that case the loop never
    // runs and the prelude is returned alone.
    std::string out(kPrelude);
    // Room for the requested size, plus one part the loop may add past it, plus a second part's
    // worth for the digits the numbers add.
    out.reserve(bytes + kPart.size() * 2);
    // The size is checked only between parts, so no part is ever cut off and the result can exceed
    // bytes by up to one numbered part. For n = 12 the copy declares gg_trg_Command12 and
    // registers the module src.systems.chat12.
    for (std::size_t n = 1; out.size() < bytes; ++n) {
        const std::string number = std::to_string(n);
        for (const char c : kPart) {
            // Each @ becomes the decimal number, so parts from 10 on grow by one byte per @ over
            // the first nine.
            if (c == '@') {
                out += number;
            } else {
                out += c;
            }
        }
    }
    // Whenever bytes exceeds the prelude's size, the result holds the prelude and at least one
    // complete part.
    return out;
}

} // namespace quorvell::deep::testing
