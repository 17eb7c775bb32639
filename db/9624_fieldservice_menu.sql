-- The menu leaves of the equipment and field-service registers, under the
-- rental module, and the rights they check.
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManCadEquipamento', 'Cadastro de Equipamento', '0', 10);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManConsultaEquipamento', 'Consulta de Equipamento', '0', 20);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManTecnico', 'Técnico', '0', 30);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManOSAtendInterrupMot', 'Motivos de Interrupções no Atendimento em OS', '0', 40);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actMotivoContratoServico', 'Motivo Cancelamento Contrato Serviço', '0', 50);
EXECUTE PROCEDURE SP_MENU_FOLHA('actLocacao', 'actManQuestionario', 'Tema do Questionário', '0', 60);
