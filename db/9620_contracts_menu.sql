-- The menu leaves of the service-contract screens, and the rights they check.
-- SP_MENU_FOLHA puts each under its parent's activity and gives the
-- administration cell every right on it.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendas', 'actContratoTipo', 'Tipo de Contrato', '0', 60);
