-- Menu leaf of the raw-material need simulation, for new databases and for
-- those made before the screen existed; matched by nickname, so a leaf an
-- administrator already made is left as it is.
EXECUTE PROCEDURE SP_MENU_FOLHA('actEstoque', 'actSimulaNecessidadeMateriaPrima', 'Simulação de Necessidade de Matéria Prima', '0', 30);
