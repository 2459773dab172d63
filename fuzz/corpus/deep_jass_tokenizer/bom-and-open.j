call TriggerRegisterPlayerChatEvent( gg_trg_A, Player(0), "-a", true )
// "unterminated
"open