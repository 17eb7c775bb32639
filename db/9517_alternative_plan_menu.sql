-- Menu leaf of the alternative appropriation plans, beside the cash flow;
-- matched by nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actFinFluxoCaixa', 'Fluxo de Caixa', '1', 24);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFinFluxoCaixa', 'actfinplanoApropAlternativo', 'Plano de Apropriação Financeira Alternativo', '0', 80);
