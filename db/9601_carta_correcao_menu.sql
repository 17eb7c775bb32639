-- The correction-letter screen's menu leaves: the outgoing notes' letters
-- under sales, the incoming notes' under purchasing; matched by nickname, so
-- a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actCartaCorrecao', 'Carta Correção (Nota Venda)', '0', 44);
EXECUTE PROCEDURE SP_MENU_FOLHA('actCompras', 'actCartaCorrecaoE', 'Carta Correção (Nota Entrada)', '0', 44);
