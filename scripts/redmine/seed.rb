# Seeds the ticket tests' private Redmine: REST API on, the maker's projects, ticket types,
# statuses, priorities, the custom fields 4-7, and users with known keys and passwords.
# The values are the test fixture's (tests/tickets/TicketsFixture.h); none is a real secret.
# The anonymous user is made on first need, with the next free id: made now, before the
# people with fixed ids, it cannot take one of theirs.
User.anonymous
Setting.rest_api_enabled = '1'
Setting.attachment_max_size = '1024' # KB: a larger upload is refused, which the tests use
Setting.notified_events = []
Setting.default_language = 'pt-BR'

def with_id(model, id, attrs)
  record = model.find_by(id: id) || model.new
  record.assign_attributes(attrs)
  record.id = id
  record.save!
  record
end

statuses = {1 => ['Nova', false], 2 => ['Em andamento', false], 3 => ['Resolvida', false],
            5 => ['Fechada', true], 6 => ['Rejeitada', true], 7 => ['Pendente', false], 8 => ['Pausada', false]}
statuses.each { |id, (name, closed)| with_id(IssueStatus, id, name: name, is_closed: closed, position: id) }

trackers = {40 => 'Atendimento', 15 => 'Suporte', 8 => 'Backlog'}
trackers.each_with_index do |(id, name), i|
  with_id(Tracker, id, name: name, default_status_id: 1, position: i + 1)
end

{1 => 'Baixa', 2 => 'Normal', 3 => 'Alta'}.each do |id, name|
  with_id(IssuePriority, id, name: name, is_default: id == 2, position: id, active: true)
end

{4 => 'Chave', 5 => 'Usuario', 6 => 'Email', 7 => 'Sistema'}.each do |id, name|
  cf = IssueCustomField.find_by(id: id) || IssueCustomField.new
  cf.assign_attributes(name: name, field_format: 'string', is_for_all: true, is_filter: true,
                       searchable: true, visible: true)
  cf.id = id
  cf.tracker_ids = trackers.keys
  cf.save!
end

role = Role.find_by(name: 'Equipe') || Role.new(name: 'Equipe')
role.assignable = true
role.issues_visibility = 'all'
role.permissions = Redmine::AccessControl.permissions.map(&:name)
role.save!

def user(id, login, first, last, mail, admin, password, key)
  u = User.find_by(id: id) || User.new
  u.login = login
  u.firstname = first
  u.lastname = last
  u.mail = mail
  u.admin = admin
  u.status = User::STATUS_ACTIVE
  u.mail_notification = 'none'
  u.password = password
  u.password_confirmation = password
  u.must_change_passwd = false
  u.id = id
  u.save!
  Token.where(user_id: u.id, action: 'api').delete_all
  # Creation draws a random value; the tests need the known one.
  Token.create!(user_id: u.id, action: 'api').update_column(:value, key)
  u
end

cliente = user(16, 'suporte-cliente', 'Suporte', 'Clientes', 'suporte@example.com', true,
               'Senha-Cliente-16', '0123456789abcdef0123456789abcdef01234567')
observador = user(17, 'observador', 'Olga', 'Observadora', 'olga@example.com', false,
                  'Senha-Olga-17', '1111111111111111111111111111111111111111')
analista = user(20, 'analista', 'Ana', 'Analista', 'ana@example.com', true,
                'Senha-Analista-20', 'fedcba9876543210fedcba9876543210fedcba98')
membro = user(21, 'membro', 'Bruno', 'Membro', 'bruno@example.com', false,
              'Senha-Bruno-21', '2222222222222222222222222222222222222222')
requerente = user(22, 'maria@cliente.com.br', 'Maria', 'Souza', 'maria@cliente.com.br', false,
                  'Senha-Maria-22', '3333333333333333333333333333333333333333')

def project(id, name, identifier, parent = nil)
  p = Project.find_by(id: id) || Project.new
  p.name = name
  p.identifier = identifier
  p.is_public = false
  p.id = id
  p.tracker_ids = [40, 15, 8]
  p.enabled_module_names = %w[issue_tracking files]
  p.save!
  p.set_parent!(parent) if parent
  p
end

zelvar = project(80, 'Zelvar', 'zelvar')
interno = project(83, 'Desenvolvimento', 'desenvolvimento', zelvar)
clientes = project(124, 'Suporte Clientes', 'suporte-clientes')
project(90, 'Outro Projeto', 'outro-projeto')

[zelvar, interno, clientes].each do |p|
  [cliente, observador, analista, membro, requerente].each do |u|
    next if Member.exists?(project_id: p.id, user_id: u.id)
    Member.create!(project: p, principal: u, role_ids: [role.id])
  end
end
puts 'seeded'
