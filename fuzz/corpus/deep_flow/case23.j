function StartsWith takes string s, string p returns boolean
  return SubString(s, 0, StringLength(p)) == p
endfunction
function Msg takes nothing returns string
  return GetEventPlayerChatString()
endfunction
function Chat takes nothing returns nothing
  if StartsWith(Msg(), "-d") then
  endif
  if StartsWith(GetUnitName(u), "-notme") then
  endif
endfunction
