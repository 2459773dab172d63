function StartsWith(s, p) return string.sub(s, 1, string.len(p)) == p end
function chat()
  local msg = GetEventPlayerChatString()
  if StartsWith(msg, "-d") then end
  if StartsWith(GetUnitName(u), "-notme") then end
  if StartsWith("abc", "-notme") then end
end
