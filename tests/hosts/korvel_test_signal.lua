ardour {
	["type"]    = "dsp",
	name        = "Korvel Test Signal",
	category    = "Instrument",
	license     = "MIT",
	author      = "Korvel",
	description = [[The host test's source: a signal fixed by the transport position (silence while stopped and before ONSET), so that the same samples can be written to a file for korvel-host]]
}

-- Keep in step with signal() in ardour_check.py.
local ONSET = 4800

function dsp_ioconfig ()
	return { [1] = { audio_in = -1, audio_out = -1 } }
end

function dsp_run (ins, outs, n_samples)
	local pos = Session:transport_sample ()
	local rolling = Session:transport_rolling ()
	for c = 1, #outs do
		local b = outs[c]:array ()
		for s = 1, n_samples do
			local t = pos + s - 1
			if rolling and t >= ONSET then
				b[s] = 0.25 * math.sin (t * 0.03) + 0.1 * math.sin (t * 0.0071 + c)
			else
				b[s] = 0
			end
		end
	end
end
