-- Menu leaf of the cash flow by appropriation, beside the cash flow; matched
-- by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinFluxoCaixa', 'Fluxo de Caixa', '1', 24);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actFluxoApropriacao', 'Fluxo por Apropriação', '0', 20);
