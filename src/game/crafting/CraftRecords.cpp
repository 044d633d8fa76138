/*
 * Turns the crafting and gathering result payloads into records. Each reader wraps the payload in
 * an ObjectReader labelled with the message, takes required fields (which record an error when
 * absent) and optional ones with a default, and lets finish hand back either the record or the
 * reader's first error. readFarmPlotsUpdated reuses readPlotUpdate for each element of a list, and
 * readMineStart reads its sound through a second reader so that a sound error stays apart from the
 * message's own errors.
 */
#include "game/crafting/CraftRecords.h"

namespace talmire::game {

ReadResult<CraftStart> readCraftStart(const json& payload) {
    ObjectReader reader(payload, "craft start");
    CraftStart start;
    start.character_id = reader.requireString("character_id");
    start.station_id = reader.optionalString("station_id");
    // Missing numbers default to 0, so a start without "duration" reads as a job of no length
    // rather than a failure.
    start.duration = reader.optionalInt("duration", 0);
    start.recipe_name = reader.optionalString("recipe_name");
    start.batch_current = reader.optionalInt("batch_current", 0);
    start.batch_total = reader.optionalInt("batch_total", 0);
    return reader.finish(std::move(start));
}

ReadResult<CraftComplete> readCraftComplete(const json& payload) {
    ObjectReader reader(payload, "craft complete");
    CraftComplete complete;
    complete.station_id = reader.optionalString("station_id");
    complete.recipe_name = reader.optionalString("recipe_name");
    complete.output_name = reader.optionalString("output_name");
    complete.quantity = reader.optionalInt("quantity", 0);
    complete.batch_remaining = reader.optionalInt("batch_remaining", 0);
    complete.batch_total = reader.optionalInt("batch_total", 0);
    return reader.finish(std::move(complete));
}

ReadResult<CraftCancelled> readCraftCancelled(const json& payload) {
    ObjectReader reader(payload, "craft cancelled");
    CraftCancelled cancelled;
    cancelled.character_id = reader.requireString("character_id");
    cancelled.action = reader.optionalString("action");
    cancelled.target_id = reader.optionalString("target_id");
    return reader.finish(std::move(cancelled));
}

ReadResult<CookingFireState> readCookingFireState(const json& payload) {
    ObjectReader reader(payload, "cooking fire state");
    CookingFireState fire;
    fire.id = reader.requireString("id");
    fire.state = reader.requireString("state");
    fire.cooks = reader.optionalInt("cooks", 0);
    return reader.finish(std::move(fire));
}

ReadResult<PlotUpdate> readPlotUpdate(const json& payload) {
    ObjectReader reader(payload, "plot update");
    PlotUpdate plot;
    plot.id = reader.requireString("id");
    plot.growth_stage = reader.optionalInt("growth_stage", 0);
    return reader.finish(std::move(plot));
}

ReadResult<std::vector<PlotUpdate>> readFarmPlotsUpdated(const json& payload) {
    // readPlotUpdate is the per-element reader, so each plot in the list is held to the same rules
    // as a lone plot update.
    return readArray(payload, "FarmPlotsUpdated", readPlotUpdate);
}

ReadResult<MineStart> readMineStart(const json& payload) {
    ObjectReader reader(payload, "mine start");
    MineStart start;
    start.character_id = reader.requireString("character_id");
    start.zone_item_id = reader.optionalString("zone_item_id");
    start.duration = reader.optionalInt("duration", 0);
    // A bad harvest sound only loses the sound, never the message.
    ObjectReader soundReader(payload, "mine start");
    // The second reader keeps its own error state, so a malformed "harvest_sound" is never seen by
    // `reader` and cannot fail the record.
    start.harvest_sound = readLoopingSound(soundReader, "harvest_sound");
    // Resetting drops whatever part of the sound was read before the error, so a kept sound is
    // always a fully read one.
    if (soundReader.hasError()) start.harvest_sound.reset();
    // Errors in character_id, zone_item_id or duration still fail the whole record, whatever the
    // sound did.
    return reader.finish(std::move(start));
}

}  // namespace talmire::game
