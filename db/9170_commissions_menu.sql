-- Menu leaves of the commission screens; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissoesGerar', 'Gerar comissões', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actComissoes', 'Comissões', '0', 41);
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actRegraBonus', 'Regras de Bonificação', '0', 42);
