-- Menu leaves of the recipient's manifest of NF-e (under "NF-e") and of the
-- titles made from NF-e XML files (under "Financeiro"), matched by nickname,
-- so a leaf an administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actVendasNFE', 'actManifestoNFe', 'Manifesto NF-e', '0', 21);
EXECUTE PROCEDURE SP_MENU_FOLHA('actFin', 'actImportaTitulosXml', 'Gerar Financeiro por XML de NF-e', '0', 80);
