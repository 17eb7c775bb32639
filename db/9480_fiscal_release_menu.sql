-- Menu leaf of the release of notes to the outside fiscal program, matched by
-- nickname, so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actContabil', 'actLiberacaoFiscal', 'Liberação Fiscal (N)', '0', 13);
