-- Menu leaf of the chemical-product licences of the parties, for new databases
-- and for those made before the screen existed; a leaf an administrator
-- already made is left as it is, and the administration cell gets every right.
EXECUTE PROCEDURE SP_MENU_FOLHA('ACTTABGER', 'actLicQuimica', 'Licença Quimica', '0', 2);
