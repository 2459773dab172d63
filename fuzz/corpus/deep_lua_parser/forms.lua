--[==[ long
comment ]] ]==] x = [[a
b]] .. [=[c]=] .. "\x41\65\u{4E2D}\z
  d" // 2 ... t[ [=x]
-- linelocal y = 0x1p4 + 3e-2 ~= 1 and a:b() :: lbl ::
"open
[[open