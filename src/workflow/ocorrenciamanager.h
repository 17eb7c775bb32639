#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class TKxConnection;
class TOcorrenciaMap;

// Raises an occurrence of one type as a workflow task, for whoever its map
// (WFOCORRENCIAMAP) addresses: load the map, set the text, raise.
// The task is written in the connection's open transaction (one of its own
// when none is open), so a caller's rollback takes it back too.
class TOcorrenciaManager final {
public:
    // Nil: the default connection.
    explicit TOcorrenciaManager(TKxConnection* connection = nullptr);
    ~TOcorrenciaManager();
    TOcorrenciaManager(const TOcorrenciaManager&) = delete;
    TOcorrenciaManager& operator=(const TOcorrenciaManager&) = delete;

    // Loads the map of the type; true when it is active. A type without a map
    // reads as inactive.
    bool CarregaMapa(qint64 idOcorrenciaTipo);
    bool Ativo() const { return m_ativo; }
    // The loaded map's key (maps are kept one per type); 0 before CarregaMapa.
    qint64 IdMapa() const { return m_idTipo; }

    // What the next task says and which document it refers to.
    QString Texto;
    QString Referencia;
    qint64 IdDoc = 0;
    int TipoDoc = 0;

    // The task's key; 0 (nothing written) when the loaded map is not active.
    qint64 GeraTarefa();

private:
    TKxConnection* m_connection;
    std::unique_ptr<TOcorrenciaMap> m_mapa;
    qint64 m_idTipo = 0;
    bool m_ativo = false;
};
