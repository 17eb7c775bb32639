#include "tarefadao.h"

QString TTarefaDAO::SqlCategoriaTarefa()
{
    return QStringLiteral("SELECT WFCT.Pk_CategoriaTarefa as \"Código\", WFCT.Descricao as \"Descrição\" "
                          "FROM wfcategoriatarefa WFCT ");
}
