/*
 * Turns an occurrence type's map into a workflow task. CarregaMapa loads the map and remembers
 * whether its STATUS marks it active. GeraTarefa then writes a task addressed as the map says,
 * carrying the caller's text and document.
 */
#include "ocorrenciamanager.h"

#include "checkacess.h"
#include "kxconnection.h"
#include "ocorrenciamap.h"
#include "tarefamanager.h"

TOcorrenciaManager::TOcorrenciaManager(TKxConnection* connection)
    : m_connection(connection ? connection : GetDefaultConnection())
{
}

TOcorrenciaManager::~TOcorrenciaManager() = default;

bool TOcorrenciaManager::CarregaMapa(qint64 idOcorrenciaTipo)
{
    // The map object is created once and reused by later CarregaMapa calls, each of which reloads
    // it for the given type.
    if (!m_mapa)
        m_mapa = std::make_unique<TOcorrenciaMap>(m_connection);
    m_mapa->Carrega(idOcorrenciaTipo);
    m_idTipo = idOcorrenciaTipo;
    m_ativo = m_mapa->Dados().Ativo;
    return m_ativo;
}

qint64 TOcorrenciaManager::GeraTarefa()
{
    if (!m_mapa || !m_ativo)
        return 0;
    const TOcorrenciaMapDados dados = m_mapa->Dados();
    TTarefaManager tarefa(m_connection);
    tarefa.IdCooperadorPost = CheckAcess()->IdCooperador();
    tarefa.IdAtividade = -1;
    tarefa.Prioridade = 1;
    tarefa.Comentarios = Texto;
    // Without a reference, the trimmed text also serves as the title.
    tarefa.Titulo = Referencia.isEmpty() ? Texto.trimmed() : Referencia;
    tarefa.DtPrevista = m_connection->DATETIME();
    tarefa.Destinatario = dados.Destinatario;
    // A map with no recipient chosen sends 0.
    tarefa.IdDestinatario = dados.IdDestinatario.isNull() ? 0 : dados.IdDestinatario.toLongLong();
    tarefa.Visibilidade = dados.Publica ? 1 : 0;
    tarefa.IdDoc = IdDoc;
    tarefa.TipoDoc = TipoDoc;
    return tarefa.GravaTarefa();
}
