function Eq takes string a, string b returns boolean
  return a == b
endfunction
function IsCmd takes string m, string c returns boolean
  return Eq(StringCase(m, false), c)
endfunction
function Chat takes nothing returns nothing
  if IsCmd(GetEventPlayerChatString(), "-gg") then
  endif
endfunction
