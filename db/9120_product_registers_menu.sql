-- Menu leaves of the registers around the product (units, packagings, vehicle
-- types and raw-material types), for new databases and for those made before
-- these screens existed; a leaf an administrator already made is left as it
-- is, and the administration cell gets every right on the leaves added here.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROUNIFIS', 'Unidades Físicas', '0', 3);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'ACTCOMTABPROEMB', 'Embalagens', '0', 4);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actTipoVeiculos', 'Veiculos', '0', 5);
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actTipoMateriaPrima', 'Tipo de Matéria Prima', '0', 6);
