-- The cash flow under finance: its group and the wizard that projects the
-- accounts' balance. Matched by nickname, so leaves an administrator already
-- made are left as they are.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinFluxoCaixa', 'Fluxo de Caixa', '1', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actFinFluxo', 'Emissão do Fluxo de Caixa', '0', 1);
