-- The menu leaf of the contract billing wizard. SP_MENU_FOLHA puts it under
-- its parent's activity and gives the administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoSofwareGerarNota', 'Gerar Notas Para Contratos', '0', 62);
