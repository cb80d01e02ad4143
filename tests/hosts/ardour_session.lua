-- Run by ardour_test.sh through ardour7-lua, after a first chunk that sets SESSION_DIR, SESSION_NAME,
-- RATE, LENGTH and STEP ("make" or "reload"), on the "None (Dummy)" audio backend.
--   make:   a new session with one stereo track: the test signal, then Korvel (VST3), a few
--           parameters set (the morph switched off: a new instance plays a randomly seeded blend), a
--           range of LENGTH samples (ardour_test.sh turns it into the session range), saved.
--   reload: the saved session opened in this new process and saved again.
-- Both print every parameter of Korvel as "PARAM index value" for the script to compare.

local settings = {
	["morph active"] = 0,
	["main hz"] = 900,
	["main res"] = 0.7,
	["drive"] = 0.35,
}

local function korvel_of (session)
	for route in session:get_routes ():iter () do
		local i = 0
		while true do
			local proc = route:nth_plugin (i)
			if proc:isnil () then break end
			if proc:display_name () == "Korvel" then return proc end
			i = i + 1
		end
	end
	return nil
end

local function value_of (proc, j)
	-- The value comes with the by-reference flag's table; which comes first differs between versions.
	local a, b = ARDOUR.LuaAPI.get_processor_param (proc, j, true)
	if type (a) == "number" then return a end
	return b
end

local function print_params (proc)
	local plugin = proc:to_insert ():plugin (0)
	print (string.format ("PARAMS %d", plugin:parameter_count ()))
	for j = 0, plugin:parameter_count () - 1 do
		print (string.format ("PARAM %d %.17g %s", j, value_of (proc, j), plugin:parameter_label (j)))
	end
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""))
local session
if STEP == "make" then
	session = create_session (SESSION_DIR, SESSION_NAME, RATE)
	assert (session, "no session")
	local track = session:new_audio_track (2, 2, nil, 1, "Korvel test", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true):front ()
	local source = ARDOUR.LuaAPI.new_luaproc (session, "Korvel Test Signal")
	assert (not source:isnil (), "no test signal processor")
	assert (track:add_processor_by_index (source, 0, nil, true) == 0)
	local korvel = ARDOUR.LuaAPI.new_plugin (session, "Korvel", ARDOUR.PluginType.VST3, "")
	assert (not korvel:isnil (), "Ardour did not create Korvel")
	assert (track:add_processor_by_index (korvel, 1, nil, true) == 0)
	local plugin = korvel:to_insert ():plugin (0)
	local set = 0
	for j = 0, plugin:parameter_count () - 1 do
		local wanted = settings[plugin:parameter_label (j)]
		if wanted ~= nil then
			assert (ARDOUR.LuaAPI.set_processor_param (korvel, j, wanted))
			set = set + 1
		end
	end
	assert (set == 4, "parameters not found by name")
	session:locations ():add_range (Temporal.timepos_t (0), Temporal.timepos_t (LENGTH))
else
	session = load_session (SESSION_DIR, SESSION_NAME)
	assert (session, "the session did not load")
end
-- Values set while the engine runs reach the processor with its next blocks: let a few pass.
assert (ARDOUR.LuaAPI.wait_for_process_callback (8, 5000), "the engine does not run")
local korvel = korvel_of (session)
assert (korvel, "no Korvel in the session")
print_params (korvel)
session:save_state ("", false, false, false, false, false)
close_session ()
print ("DONE")
