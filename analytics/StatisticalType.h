/*
 * Defines the events and the constant table that ties each one to its wire name and parameter
 * list. A caller passes a value to SLStatisticalManager, which gets the name from StatisticalName
 * and the list from Display; both use the value as an index into the table. Enumeration, table and
 * count therefore have to change together. An assertion in StatisticalType.cpp checks the order at
 * compile time, while the texts themselves are not checked.
 */
#pragma once
// The analytics events. Each value's name is the event's name on the wire; some values carry a display
// text, the comma-separated names of the parameters sent with the event. Both are data, in one table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Values run from 0 to 68 without gaps because each one is a table index. Inserting an event in
// the middle means renumbering those after it and placing its table entry at the same position;
// adding at the end also means raising kStatisticalTypeCount. Services receive the name, not the
// number, so renumbering does not alter what they see.
enum class StatisticalType : int32_t {
    // MyAppStart sends this and the next two together, in this order, from a single Update once
    // the social SDK and the dependency check have both answered. They therefore mark the end of
    // that wait, not three separate moments.
    open_this_game = 0,
    enter_Loadingpage = 1,
    enter_firstpage = 2,
    // Sends the seven-name snapshot that many events below share: CarDia, CarCoins, CurLv,
    // SpeedLv, PriceLv, EquipLv and CurScene, in that order. ParamValue reads them from the game
    // state when the event is sent, for example CarDia from currentDiamond and CurScene from
    // senceLevel.
    click_X_in_LvUp_PW = 3,
    click_AD_X3_in_LvUp_PW = 4,
    // Spelled without the "in" that AD_not_Loading_in_TT has. The names do not follow one pattern,
    // so look them up in the table and do not assemble them from parts.
    AD_not_Loading_LvUp_PW = 5,
    failed_Watch_AD_LvUp_PW = 6,
    success_Watch_AD_in_LvUp_PW = 7,
    // The one event that asks for OriOfflineCoins and OfflineTime, followed by CurLv, CarCoins and
    // CarDia. OfflineTime is in minutes and is worked out from lastQuitTime at the moment of
    // sending, so the event has to go out before that stamp is renewed.
    appear_OfflineRevenue = 8,
    click_X_in_OR_PW = 9,
    click_X3_in_OR_PW = 10,
    AD_not_Loading_OR_PW = 11,
    failed_Watch_AD_OR_PW = 12,
    success_Watch_AD_in_OR_PW = 13,
    // Sends the same seven parameters as click_X_in_LvUp_PW.
    click_SignIn_icon = 14,
    click_X_in_SignIn_PW = 15,
    click_Claim_in_SignIn_PW = 16,
    click_ClaimX2_in_SignIn_PW = 17,
    AD_not_Loading_SignIn_PW = 18,
    failed_Watch_AD_SignIn_PW = 19,
    success_Watch_AD_in_SignIn_PW = 20,
    // Sends the same seven-name snapshot as click_SignIn_icon.
    click_DoubleIncome_icon = 21,
    how_long_click_appear_DoubleIncome = 22,
    click_X_in_DoubleIncome_PW = 23,
    click_Claim_in_DoubleIncome_PW = 24,
    AD_not_Loading_in_DoubleIncome_PW = 25,
    failed_Watch_AD_in_DoubleIncome_PW = 26,
    success_Watch_AD_in_DoubleIncome_PW = 27,
    // Another sender of the seven-name snapshot.
    click_FloatingBottle_icon = 28,
    how_long_click_appear_FloatingBottle = 29,
    AD_not_Loading_in_FloatingBottle = 30,
    failed_Watch_AD_in_FloatingBottle = 31,
    // The _PW ending is part of the name that is sent, though the two values before it lack it.
    success_Watch_AD_in_FloatingBottle_PW = 32,
    // The seven-name snapshot with TodayClickNumber as an eighth parameter, which no other event
    // asks for.
    click_TurnTable_icon = 33,
    click_free_in_TT = 34,
    click_AD_in_TT = 35,
    AD_not_Loading_in_TT = 36,
    // Sends TodayFailedNumber alone. The counter is read as it stands, so the figure includes this
    // failure only if the caller has raised it before reporting the event.
    failed_Watch_AD_in_TT = 37,
    // Works like the failure event, with TodaySuccessedNumber; here too the order of counting and
    // reporting decides the figure.
    success_Watch_AD_in_TT = 38,
    // Back to the plain seven-name snapshot, without a daily counter.
    click_Dias_icon = 39,
    click_X_in_LB_PW = 40,
    click_Claim_in_LB_PW = 41,
    AD_not_Loading_in_LB = 42,
    failed_Watch_AD_in_LB = 43,
    success_Watch_AD_in_LB_PW = 44,
    // This and upgrade_Manager send six of the seven snapshot names and leave out CurScene, so
    // their reports do not tell the scene.
    unlock_Manager = 45,
    upgrade_Manager = 46,
    // upgrade_Car_n has the value 46 + n, so upgrade_Car_3 is 49. That sum holds only while the
    // eight values stay together and in order. Each has its own event name and sends the full
    // seven-name snapshot, CurScene included.
    upgrade_Car_1 = 47,
    upgrade_Car_2 = 48,
    upgrade_Car_3 = 49,
    upgrade_Car_4 = 50,
    upgrade_Car_5 = 51,
    upgrade_Car_6 = 52,
    upgrade_Car_7 = 53,
    upgrade_Car_8 = 54,
    // From here to upgrade_Convenience_store the events send the same seven parameters as the car
    // upgrades.
    upgrade_Queue_capacity = 55,
    upgrade_Frequency = 56,
    upgrade_Floating_gift = 57,
    upgrade_WC = 58,
    upgrade_Convenience_store = 59,
    // From here to the end of the list CurScene is the only parameter. Turning a setting on and
    // turning it off are separate events, so the state is told by the name and not by a value.
    open_music = 60,
    close_music = 61,
    open_vibrator = 62,
    close_vibrator = 63,
    click_Map_icon = 64,
    // CurScene is read when the event is sent. It therefore names the scene being left if the
    // event is reported before senceLevel changes, and the new one if it is reported after.
    Switch_to_2nd_map = 65,
    Switch_to_3rd_map = 66,
    Switch_to_4th_map = 67,
    // Comes after the 4th map, so the value cannot be computed from the map's number: maps 2 to 4
    // are 65 to 67, but map 1 is 68. As the last value it also fixes the count at 69.
    Switch_to_1st_map = 68,
};

// The display text attached to an enumeration value (the parameter list of an event).
struct EnumDisplayAttribute {
    // Names are separated by bare commas. A space after a comma would become part of the next
    // name, which ParamValue would not recognise, and that parameter would be left out without an
    // error. The view does not own its text; the table points it at string literals, which last as
    // long as the program.
    std::string_view Display;
};

// One row of the table. type repeats the row's position so that the compile-time check can compare
// the two.
struct StatisticalInfo {
    StatisticalType type;
    // Written out as text because the language gives no enumerator names at run time here. The
    // order check compares only type, so a misspelling in this field compiles and is sent as it
    // stands.
    std::string_view name;  // the event name
    EnumDisplayAttribute display;
};

// Has to be the last value plus one. Surplus rows do not compile. With one row too few, the
// array's last row is zero-filled, so its type reads as 0 where 68 is expected and the order check
// fails. A new enumerator added without a row and a higher count is not caught: value 69 would be
// sent under the name "69" with no parameters.
inline constexpr size_t kStatisticalTypeCount = 69;

// Every event in value order: entry i describes value i.
inline constexpr std::array<StatisticalInfo, kStatisticalTypeCount> kStatisticalTypes = {{
    StatisticalInfo{StatisticalType::open_this_game, "open_this_game", {""}},
    StatisticalInfo{StatisticalType::enter_Loadingpage, "enter_Loadingpage", {""}},
    StatisticalInfo{StatisticalType::enter_firstpage, "enter_firstpage", {""}},
    StatisticalInfo{StatisticalType::click_X_in_LvUp_PW,
                    "click_X_in_LvUp_PW",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::click_AD_X3_in_LvUp_PW, "click_AD_X3_in_LvUp_PW", {""}},
    StatisticalInfo{StatisticalType::AD_not_Loading_LvUp_PW, "AD_not_Loading_LvUp_PW", {""}},
    StatisticalInfo{StatisticalType::failed_Watch_AD_LvUp_PW, "failed_Watch_AD_LvUp_PW", {""}},
    StatisticalInfo{StatisticalType::success_Watch_AD_in_LvUp_PW, "success_Watch_AD_in_LvUp_PW", {""}},
    StatisticalInfo{StatisticalType::appear_OfflineRevenue,
                    "appear_OfflineRevenue",
                    {"OriOfflineCoins,OfflineTime,CurLv,CarCoins,CarDia"}},
    StatisticalInfo{StatisticalType::click_X_in_OR_PW, "click_X_in_OR_PW", {""}},
    StatisticalInfo{StatisticalType::click_X3_in_OR_PW, "click_X3_in_OR_PW", {""}},
    StatisticalInfo{StatisticalType::AD_not_Loading_OR_PW, "AD_not_Loading_OR_PW", {""}},
    StatisticalInfo{StatisticalType::failed_Watch_AD_OR_PW, "failed_Watch_AD_OR_PW", {""}},
    StatisticalInfo{StatisticalType::success_Watch_AD_in_OR_PW, "success_Watch_AD_in_OR_PW", {""}},
    StatisticalInfo{StatisticalType::click_SignIn_icon,
                    "click_SignIn_icon",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::click_X_in_SignIn_PW, "click_X_in_SignIn_PW", {""}},
    StatisticalInfo{StatisticalType::click_Claim_in_SignIn_PW, "click_Claim_in_SignIn_PW", {""}},
    StatisticalInfo{StatisticalType::click_ClaimX2_in_SignIn_PW, "click_ClaimX2_in_SignIn_PW", {""}},
    StatisticalInfo{StatisticalType::AD_not_Loading_SignIn_PW, "AD_not_Loading_SignIn_PW", {""}},
    StatisticalInfo{StatisticalType::failed_Watch_AD_SignIn_PW, "failed_Watch_AD_SignIn_PW", {""}},
    StatisticalInfo{StatisticalType::success_Watch_AD_in_SignIn_PW, "success_Watch_AD_in_SignIn_PW", {""}},
    StatisticalInfo{StatisticalType::click_DoubleIncome_icon,
                    "click_DoubleIncome_icon",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{
        StatisticalType::how_long_click_appear_DoubleIncome, "how_long_click_appear_DoubleIncome", {""}},
    StatisticalInfo{StatisticalType::click_X_in_DoubleIncome_PW, "click_X_in_DoubleIncome_PW", {""}},
    StatisticalInfo{StatisticalType::click_Claim_in_DoubleIncome_PW, "click_Claim_in_DoubleIncome_PW", {""}},
    StatisticalInfo{
        StatisticalType::AD_not_Loading_in_DoubleIncome_PW, "AD_not_Loading_in_DoubleIncome_PW", {""}},
    StatisticalInfo{
        StatisticalType::failed_Watch_AD_in_DoubleIncome_PW, "failed_Watch_AD_in_DoubleIncome_PW", {""}},
    StatisticalInfo{
        StatisticalType::success_Watch_AD_in_DoubleIncome_PW, "success_Watch_AD_in_DoubleIncome_PW", {""}},
    StatisticalInfo{StatisticalType::click_FloatingBottle_icon,
                    "click_FloatingBottle_icon",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{
        StatisticalType::how_long_click_appear_FloatingBottle, "how_long_click_appear_FloatingBottle", {""}},
    StatisticalInfo{
        StatisticalType::AD_not_Loading_in_FloatingBottle, "AD_not_Loading_in_FloatingBottle", {""}},
    StatisticalInfo{
        StatisticalType::failed_Watch_AD_in_FloatingBottle, "failed_Watch_AD_in_FloatingBottle", {""}},
    StatisticalInfo{StatisticalType::success_Watch_AD_in_FloatingBottle_PW,
                    "success_Watch_AD_in_FloatingBottle_PW",
                    {""}},
    StatisticalInfo{StatisticalType::click_TurnTable_icon,
                    "click_TurnTable_icon",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene,TodayClickNumber"}},
    StatisticalInfo{StatisticalType::click_free_in_TT, "click_free_in_TT", {""}},
    StatisticalInfo{StatisticalType::click_AD_in_TT, "click_AD_in_TT", {""}},
    StatisticalInfo{StatisticalType::AD_not_Loading_in_TT, "AD_not_Loading_in_TT", {""}},
    StatisticalInfo{StatisticalType::failed_Watch_AD_in_TT, "failed_Watch_AD_in_TT", {"TodayFailedNumber"}},
    StatisticalInfo{
        StatisticalType::success_Watch_AD_in_TT, "success_Watch_AD_in_TT", {"TodaySuccessedNumber"}},
    StatisticalInfo{StatisticalType::click_Dias_icon,
                    "click_Dias_icon",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::click_X_in_LB_PW, "click_X_in_LB_PW", {""}},
    StatisticalInfo{StatisticalType::click_Claim_in_LB_PW, "click_Claim_in_LB_PW", {""}},
    StatisticalInfo{StatisticalType::AD_not_Loading_in_LB, "AD_not_Loading_in_LB", {""}},
    StatisticalInfo{StatisticalType::failed_Watch_AD_in_LB, "failed_Watch_AD_in_LB", {""}},
    StatisticalInfo{StatisticalType::success_Watch_AD_in_LB_PW, "success_Watch_AD_in_LB_PW", {""}},
    StatisticalInfo{
        StatisticalType::unlock_Manager, "unlock_Manager", {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv"}},
    StatisticalInfo{StatisticalType::upgrade_Manager,
                    "upgrade_Manager",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv"}},
    StatisticalInfo{StatisticalType::upgrade_Car_1,
                    "upgrade_Car_1",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_2,
                    "upgrade_Car_2",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_3,
                    "upgrade_Car_3",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_4,
                    "upgrade_Car_4",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_5,
                    "upgrade_Car_5",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_6,
                    "upgrade_Car_6",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_7,
                    "upgrade_Car_7",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Car_8,
                    "upgrade_Car_8",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Queue_capacity,
                    "upgrade_Queue_capacity",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Frequency,
                    "upgrade_Frequency",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Floating_gift,
                    "upgrade_Floating_gift",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_WC,
                    "upgrade_WC",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::upgrade_Convenience_store,
                    "upgrade_Convenience_store",
                    {"CarDia,CarCoins,CurLv,SpeedLv,PriceLv,EquipLv,CurScene"}},
    StatisticalInfo{StatisticalType::open_music, "open_music", {"CurScene"}},
    StatisticalInfo{StatisticalType::close_music, "close_music", {"CurScene"}},
    StatisticalInfo{StatisticalType::open_vibrator, "open_vibrator", {"CurScene"}},
    StatisticalInfo{StatisticalType::close_vibrator, "close_vibrator", {"CurScene"}},
    StatisticalInfo{StatisticalType::click_Map_icon, "click_Map_icon", {"CurScene"}},
    StatisticalInfo{StatisticalType::Switch_to_2nd_map, "Switch_to_2nd_map", {"CurScene"}},
    StatisticalInfo{StatisticalType::Switch_to_3rd_map, "Switch_to_3rd_map", {"CurScene"}},
    StatisticalInfo{StatisticalType::Switch_to_4th_map, "Switch_to_4th_map", {"CurScene"}},
    StatisticalInfo{StatisticalType::Switch_to_1st_map, "Switch_to_1st_map", {"CurScene"}},
}};

// The event name of a value ("upgrade_WC"); a value outside the enumeration reads as its number.
std::string StatisticalName(StatisticalType type);

namespace EnumExtentions {
// The value's display text, or empty text when it has none.
std::string Display(StatisticalType type);
}  // namespace EnumExtentions
